/*
 * Colours alarm labels by what they say. The style sheet set on the frame selects on each label's
 * "alarm" property, which is derived from the text whenever texts are shown. The texts can be read
 * back in label order.
 */
#include "main/widget_alarm_labels.h"

#include <QLabel>
#include <QStyle>

void StyleAlarmFrame(QWidget* frame) {
    frame->setStyleSheet(QStringLiteral(
        "QLabel { padding:3px 6px; border-radius:3px; }"
        "QLabel[alarm=\"active\"] { color:white; background:#c62828; font-weight:bold; }"
        "QLabel[alarm=\"none\"] { color:#1b5e20; background:#e8f5e9; }"
        "QLabel[alarm=\"noresponse\"] { color:#6d4c00; background:#ffe8a3; font-weight:bold; }"));
}

void ShowAlarmTexts(const QList<QLabel*>& labels, const QStringList& texts) {
    for (qsizetype i = 0; i < labels.size(); ++i) {
        QLabel* label = labels.at(i);
        // Past the end of the list value() gives an empty string: with four labels and one text,
        // the last three are cleared and lose their colour. Any other text that is not exactly one
        // of the two below counts as active.
        const QString text = texts.value(i);
        label->setText(text);
        // "alarm" drives the label's colour.
        const char* kind = text.isEmpty()                         ? ""
                           : text == QLatin1String("No alarms")   ? "none"
                           : text == QLatin1String("No response") ? "noresponse"
                                                                  : "active";
        // Qt does not re-evaluate property selectors when a dynamic property changes, so the label
        // is polished again, but only when its kind differs.
        if (label->property("alarm").toString() != QLatin1String(kind)) {
            label->setProperty("alarm", QString::fromLatin1(kind));
            label->style()->unpolish(label);
            label->style()->polish(label);
        }
    }
}

QStringList AlarmTexts(const QList<QLabel*>& labels) {
    QStringList texts;
    for (const QLabel* label : labels)
        texts << label->text();
    return texts;
}
