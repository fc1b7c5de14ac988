#pragma once
// One running copy per user and desktop session. The first copy listens on
// a local socket named after the user and the session; a later copy finds
// it, asks it to come to the front and ends.

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>

namespace tramel::app {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `key` names the guard; the default is derived from the user and the
    // desktop session (XDG_SESSION_ID, WAYLAND_DISPLAY or DISPLAY).
    explicit SingleInstance(const QString &key = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first copy (it now owns the guard); false when
    // another copy runs.
    bool acquire();
    // From a later copy: asks the running copy to restore and raise its
    // main window. False when none answers.
    bool requestRaise();

    static QString defaultKey();

signals:
    // Emitted in the first copy when a later copy starts.
    void raiseRequested();

private:
    bool reachRunning(bool raise);
    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer m_server;
};

} // namespace tramel::app
