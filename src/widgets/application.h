#pragma once

#include <QApplication>

// The application object: every input event passes the message filters before delivery, and a
// sync of Config.ini that fails after its write returned shows in the error box.
class Application final : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);
    ~Application() override;

    bool notify(QObject *receiver, QEvent *event) override;
};
