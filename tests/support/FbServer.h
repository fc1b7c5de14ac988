#pragma once
// A private Firebird server on 127.0.0.1 for tests that need one: its own
// configuration, security database, lock folder and port, all inside a
// temporary folder; stopped when the object goes.

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace tramel::test {

class FbServer {
public:
    FbServer();
    ~FbServer();
    // Starts the server; false (with *error) when Firebird's server is not
    // installed or does not come up.
    bool start(QString *error);
    // Kills the server at once, as a crash or a power cut would: every
    // client loses its attachment.
    void stop();
    // Starts the stopped server again, same port and password.
    bool restart(QString *error);
    int port() const { return m_port; }
    QString password() const { return m_password; }
    // "127.0.0.1/port:<folder>/<fileName>"
    QString databaseString(const QString &fileName) const;
    QString folder() const { return m_dir.path(); }

private:
    bool startProcess(QString *error);
    QTemporaryDir m_dir;
    QProcess m_proc;
    int m_port = 0;
    QString m_password;
};

} // namespace tramel::test
