#pragma once

#include <QDialog>
#include <QString>

class BrowserView;
struct FilterMessage;

// The About dialog: the vendor's About page, requested once when the dialog is created and
// kept for every opening.
class Form3 final : public QDialog
{
    Q_OBJECT

public:
    // appDir ends with "/"; vendorUrl is the vendor server's scheme and host.
    Form3(QString appDir, QString vendorUrl, QWidget *parent = nullptr);

    BrowserView *ad() const { return m_ad; }

    // Keeps the engine's context menu and its new-window key from acting, whether the dialog
    // is open or not.
    void ApplicationEvents1Message(const FilterMessage &message, bool &handled);

private:
    void FormCreate();

    const QString m_aboutUrl;
    BrowserView *m_ad;
};
