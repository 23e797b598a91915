/*
 * Tests typed text character by character before it is sent to the meter, and warns the user when
 * it fails.
 */
#include "config/typed_for_meter.h"

#include "platform/prompter.h"

#include <algorithm>

bool FitsOnTheLine(const QString& typed) {
    return std::all_of(typed.begin(), typed.end(), [](QChar c) {
        const char16_t u = c.unicode();
        // Lets through 0x20 to 0x7E and 0xA0 to 0xFF; empty text passes as well.
        return u >= 0x20 && u != 0x7F && (u < 0x80 || u > 0x9F) && u <= 0xFF;
    });
}

bool CheckTypedForMeter(const QString& typed, Prompter& prompter) {
    if (FitsOnTheLine(typed))
        return true;
    prompter.message(QStringLiteral("The meter takes only letters, digits, blanks and punctuation; nothing "
                                    "was sent."),
                     kAppTitle, PromptButtons::Ok, PromptIcon::Warning);
    return false;
}
