#pragma once

#include <QApplication>

// The application object: every input event passes the message filters before delivery.
class Application final : public QApplication
{
    Q_OBJECT

public:
    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};
