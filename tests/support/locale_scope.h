#pragma once

#include <QLocale>
#include <QString>
#include <QTest>

#include <clocale>
#include <string>

// The decimal-comma locale the tests switch to; scripts/setup.sh generates it.
inline constexpr char kDecimalCommaLocale[] = "de_DE.UTF-8";

// Switches the C library's locale, and Qt's default locale with it, for as long as it lives, so a number
// converted through either goes wrong in the test even when the suite runs in the C locale. Qt sets the C
// locale from the environment, so a user with a decimal-comma locale runs the program under one.
class LocaleScope {
public:
    explicit LocaleScope(const char* name)
        : previous_(std::setlocale(LC_ALL, nullptr)), previousQt_(QLocale()) {
        active_ = std::setlocale(LC_ALL, name) != nullptr;
        if (active_)
            QLocale::setDefault(QLocale(QString::fromLatin1(name).section(u'.', 0, 0)));
    }
    ~LocaleScope() {
        std::setlocale(LC_ALL, previous_.c_str());
        QLocale::setDefault(previousQt_);
    }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

    // False when the locale is not installed; nothing was switched then.
    bool active() const { return active_; }

private:
    std::string previous_;
    QLocale previousQt_;
    bool active_ = false;
};

// Switches to the decimal-comma locale for the rest of the block, or skips the test, saying so, on a machine
// that lacks it: a test that only seems to run under a comma proves nothing.
#define DECIMAL_COMMA_OR_SKIP(scope)                                                                         \
    const LocaleScope scope(kDecimalCommaLocale);                                                            \
    if (!scope.active())                                                                                     \
    QSKIP("the decimal-comma locale de_DE.UTF-8 is not installed (scripts/setup.sh generates it)")
