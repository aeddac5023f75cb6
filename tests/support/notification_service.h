// NotificationService: a real desktop notification service for a test in the test's own
// process (dunst on a private Xvfb display and a private session bus, started by
// notification_service.sh), with what a user does with a notification: read what is shown and
// choose one of its buttons, which dunst then reports over the bus as it does for a user.
#pragma once

#include <QDBusConnection>
#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <QStringList>

class NotificationService {
public:
    NotificationService();
    ~NotificationService();
    NotificationService(const NotificationService&) = delete;
    NotificationService& operator=(const NotificationService&) = delete;

    // Starts it and returns once dunst answers; false with the reason in error().
    bool start();
    const QString& error() const { return m_error; }

    // A connection of this process to the service's bus.
    QDBusConnection bus() const;

    // The notifications on screen now.
    int displayed();
    // Those taken off the screen so far, newest first, as dunstctl history gives them
    // (summary, body, appname, ...); closing everything first makes all of them history.
    QJsonArray history();
    void closeAll();
    // Opens dunst's menu of the buttons of what is on screen and chooses the first line that
    // holds choice (a button's caption, say "終了"); menu() is what the menu offered.
    bool choose(const QString& choice);
    QStringList menu() const;

private:
    QByteArray dunstctl(const QStringList& arguments);

    QProcess m_process;
    QString m_address;
    QString m_home;
    QString m_error;
};
