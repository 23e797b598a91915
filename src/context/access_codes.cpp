#include "context/access_codes.h"

#include "platform/settings_store.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QStringList>

#include <array>

namespace {

struct CodeInfo {
    AccessCode code;
    const char* key;
    const char* defaultValue;
};

constexpr std::array<CodeInfo, 4> kCodes{{
    {AccessCode::FactoryEntry, "FactoryEntryCode", "2867"},
    {AccessCode::EngineeringEntry, "EngineeringEntryCode", "5819"},
    {AccessCode::SaveRestore, "SaveRestorePassword", "7051"},
    {AccessCode::LevelOne, "LevelOnePassword", "9264"},
}};

const CodeInfo& Info(AccessCode code) {
    for (const CodeInfo& info : kCodes)
        if (info.code == code)
            return info;
    return kCodes.front();
}

// "sha256i:<rounds>:<salt>:<digest>", salt and digest in Base64. The rounds make guessing a short code
// from a copied settings file slower; they are stored so they can be raised later.
const QString kHashTag = QStringLiteral("sha256i");
constexpr int kHashRounds = 20000;
// A count beyond this in a hand-edited file would keep the password box busy for minutes: no match.
constexpr int kMostRounds = 1000000;

QByteArray Digest(const QByteArray& salt, const QString& code, int rounds) {
    QByteArray digest = salt + code.toUtf8();
    for (int i = 0; i < rounds; ++i)
        digest = QCryptographicHash::hash(salt + digest, QCryptographicHash::Sha256);
    return digest;
}

bool SameBytes(const QByteArray& a, const QByteArray& b) {
    // Compare every byte, so the time taken does not tell how much of a guess was right.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

const QString kMasterPasswordKey = QStringLiteral("MasterPassword");

} // namespace

QString MasterPassword(const SettingsStore& settings) {
    return settings.value(kAccessSection, kMasterPasswordKey, QStringLiteral("4093"));
}

void SetMasterPassword(SettingsStore& settings, const QString& password) {
    settings.setValue(kAccessSection, kMasterPasswordKey, password);
}

QList<SecretKeepingSettings::Key> SecretSettingKeys() {
    return {{kAccessSection, kMasterPasswordKey}};
}

std::optional<AccessCode> AccessCodeFromKey(const QString& key) {
    for (const CodeInfo& info : kCodes)
        if (key == QLatin1String(info.key))
            return info.code;
    return std::nullopt;
}

bool IsAccessCode(const SettingsStore& settings, AccessCode code, const QString& typed) {
    const CodeInfo& info = Info(code);
    const QString stored =
        settings.value(kAccessSection, QString::fromLatin1(info.key), QString::fromLatin1(info.defaultValue));
    if (stored.isEmpty() || typed.isEmpty())
        return false;
    const QStringList parts = stored.split(QLatin1Char(':'));
    if (parts.size() != 4 || parts[0] != kHashTag)
        return SameBytes(stored.toUtf8(), typed.toUtf8()); // a code written into the file by hand
    bool ok = false;
    const int rounds = parts[1].toInt(&ok);
    if (!ok || rounds < 1 || rounds > kMostRounds)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray digest = QByteArray::fromBase64(parts[3].toLatin1());
    return SameBytes(Digest(salt, typed, rounds), digest);
}

void SetAccessCode(SettingsStore& settings, AccessCode code, const QString& newCode) {
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), static_cast<qsizetype>(words.size()));
    const QByteArray salt(reinterpret_cast<const char*>(words.data()), sizeof(words));
    const QString value =
        QStringList{kHashTag, QString::number(kHashRounds), QString::fromLatin1(salt.toBase64()),
                    QString::fromLatin1(Digest(salt, newCode, kHashRounds).toBase64())}
            .join(QLatin1Char(':'));
    settings.setValue(kAccessSection, QString::fromLatin1(Info(code).key), value);
}
