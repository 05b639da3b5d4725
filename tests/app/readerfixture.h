#pragma once

// A reader window in its own temporary application directory, with the files a test puts
// there, and ways to read back what the user would see and what Config.ini keeps.

#include "app/form1.h"
#include "base/apperror.h"
#include "session/readingsession.h"
#include "settings/configfile.h"
#include "settings/configkeys.h"
#include "support/webview.h"
#include "widgets/browserview.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <memory>

// A feature of the reader window, reached through its own object.
template <typename Feature> Feature &feature(const Form1 &window)
{
    Feature *found = window.findChild<Feature *>();
    Q_ASSERT(found);
    return *found;
}

class ReaderFixture final
{
    QTemporaryDir m_dir;

public:
    ReaderFixture() : appDir(m_dir.path() + QLatin1Char('/')) {}

    const QString appDir;
    // Nothing listens here, so the vendor pages fail at once and quietly.
    QString vendorUrl = QStringLiteral("http://127.0.0.1:9");

    QString path(const QString &name) const { return appDir + name; }

    [[nodiscard]] bool writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString full = path(name);
        QDir().mkpath(QFileInfo(full).path());
        QFile file(full);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QByteArray readFile(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    [[nodiscard]] bool writeConfig(const QStringList &lines) const
    {
        return writeFile(
            QStringLiteral("Config.ini"),
            (QStringLiteral("[Config]\n") + lines.join(QLatin1Char('\n')) + QLatin1Char('\n'))
                .toUtf8());
    }

    QString config(const ConfigKey &key, const QString &absent = QStringLiteral("<absent>")) const
    {
        return ConfigFile(path(QStringLiteral("Config.ini")))
            .ReadValue(ConfigSection, key.name, absent);
    }

    Form1 &start(const QString &startFile = {})
    {
        m_window.reset();
        m_window = std::make_unique<Form1>(appDir, vendorUrl, startFile);
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            qWarning("reader window not exposed");
        return *m_window;
    }

    Form1 &window() const { return *m_window; }

    // The text of the page's pre block as the engine shows it, once it equals expected.
    QString waitForPage(const QString &expected, int timeoutMs = 20000) const
    {
        return waitForJs(m_window->wb()->viewWindow(), QString::fromLatin1(PageScript),
                         shownForm(expected), timeoutMs)
            .toString();
    }

    QString shownPage() const
    {
        return evalJs(m_window->wb()->viewWindow(), QString::fromLatin1(PageScript)).toString();
    }

    // What a pre block shows for a text: the HTML parser reads CR LF and CR as one line break
    // and drops a line break right after the opening tag.
    static QString shownForm(QString text)
    {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
            .replace(QLatin1Char('\r'), QLatin1Char('\n'));
        return text.startsWith(QLatin1Char('\n')) ? text.mid(1) : text;
    }

    QString title() const { return m_window->windowHandle()->title(); }

    // The line at the top of the view as the view itself reports it.
    QString topLine() const
    {
        qint64 offset = -2;
        m_window->wb()->readTopTextOffset([&offset](qint64 top) { offset = top; });
        QElapsedTimer clock;
        clock.start();
        while (offset == -2 && clock.elapsed() < 10000)
            QTest::qWait(10);
        if (offset < 0)
            return {};
        const QString shown = shownForm(m_window->session().pageText());
        return shown.mid(offset, shown.indexOf(u'\n', offset) - offset);
    }

    // The top line once it starts with (or, with same false, no longer starts with) prefix.
    QString waitForTopLine(const QString &prefix, bool same = true) const
    {
        QElapsedTimer clock;
        clock.start();
        QString line;
        do {
            line = topLine();
            if (line.startsWith(prefix) == same && !line.isEmpty())
                return line;
            QTest::qWait(50);
        } while (clock.elapsed() < 20000);
        return line;
    }

    // Gives the keyboard focus to a control of the reader window; "wb" is the reading view.
    void focusOn(const QString &name) const
    {
        QWidget *widget = name == QLatin1String("wb") ? m_window->wb()->viewWindow()->focusProxy()
                                                      : m_window->findChild<QWidget *>(name);
        QVERIFY(widget);
        QApplication::setActiveWindow(m_window.get());
        widget->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), widget);
    }

private:
    static constexpr char PageScript[] =
        "(function(){var p=document.querySelector('pre');return p?p.textContent:'<no page>';})()";
    std::unique_ptr<Form1> m_window;
};
