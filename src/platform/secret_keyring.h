#pragma once

#include <QString>

// The desktop's keyring (the Secret Service of GNOME and others, KWallet), where a program keeps a secret it
// must give back as typed.
class Keyring {
public:
    struct Lookup {
        enum class State {
            Found,     // the keyring holds the secret
            Absent,    // the keyring answered: it holds none under that key
            NoKeyring, // no keyring answered (none running, none installed, or it took too long)
        };
        State state = State::NoKeyring;
        QString secret;
    };

    virtual ~Keyring() = default;
    virtual Lookup read(const QString& key) = 0;
    // True once the keyring holds the secret.
    virtual bool write(const QString& key, const QString& secret) = 0;
};

// The desktop's keyring through QtKeychain, the secrets filed under the service name. Each call waits for
// the keyring's answer, a few seconds at most: a keyring that takes longer counts as none.
class DesktopKeyring : public Keyring {
public:
    explicit DesktopKeyring(QString service);
    Lookup read(const QString& key) override;
    bool write(const QString& key, const QString& secret) override;

private:
    QString service_;
};
