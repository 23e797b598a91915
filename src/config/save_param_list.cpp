/*
 * Builds the backup's parameter list as one string from groups of numbers.
 */
#include "config/save_param_list.h"

#include <QStringList>

QString BuildSaveParamList() {
    const QStringList pieces = {
        QStringLiteral("022,036,038,025,026,027,028,029,030,031,032,035,037,039,"),
        QStringLiteral("044,048,049,052,053,054,"),
        QStringLiteral("055,056,"),
        QStringLiteral("102,103,104,105,116,117,118,"),
        QStringLiteral("121,122,124,125,"),
        QStringLiteral("231,243,249,280,"),
        QStringLiteral("436,437,438,439,440,441,442,443,444,445,446,447,448,449,450,"),
        QStringLiteral("451,452,453,454,455,456,457,458,459,460,461,462,463,464,465,"),
        QStringLiteral("466,467,468,469,470,471,472,473,474,475,"),
        QStringLiteral("496,497,498,499,500,501,502,503,504,505,506,507,508,509,510,511,512,513"),
    };
    // Joined with nothing in between, so each piece but the last must end in a comma; without it,
    // 054 and 055 would run together as 054055.
    return pieces.join(QString());
}
