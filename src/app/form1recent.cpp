#include "app/form1.h"
#include "base/nativepath.h"
#include "settings/configfile.h"
#include "settings/configkeys.h"
#include "settings/readingplaces.h"
#include "settings/recentbooks.h"
#include "widgets/errorbox.h"

#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

// The file's name and its page, and the name of its folder when another book has the same
// name; an ampersand in the name is shown, not taken as an access key.
QString recentCaption(const RecentBook &book, bool nameShared)
{
    const QFileInfo file(book.file);
    QString name = file.fileName();
    if (nameShared)
        name += QStringLiteral(" - ") + file.dir().dirName();
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return name + QStringLiteral("（第 ") + QString::number(book.page) + QStringLiteral(" 页）");
}

// A tooltip shows markup it finds in its text; a path is shown as it stands.
QString plainToolTip(const QString &text)
{
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

} // namespace

void Form1::buildRecentMenu()
{
    m_popupMenu1->addSeparator();
    m_recentMenu = m_popupMenu1->addMenu(QStringLiteral("最近阅读"));
    m_recentMenu->setObjectName(QStringLiteral("RecentMenu"));
    m_recentMenu->setToolTipsVisible(true);
    connectGuarded(m_popupMenu1, &QMenu::aboutToShow, this, &Form1::fillRecentMenu);
}

void Form1::fillRecentMenu()
{
    m_recentMenu->clear();
    const QList<RecentBook> books = readRecentBooks(ConfigFile(configPath()).snapshot());
    const auto nameShared = [&books](const RecentBook &book) {
        const QString name = QFileInfo(book.file).fileName();
        return std::count_if(books.cbegin(), books.cend(), [&name](const RecentBook &other) {
                   return QFileInfo(other.file).fileName() == name;
               }) > 1;
    };
    for (const RecentBook &book : books) {
        QAction *action = m_recentMenu->addAction(recentCaption(book, nameShared(book)));
        action->setToolTip(plainToolTip(book.file));
        connectGuarded(
            action, &QAction::triggered, this, [this, book] { openRecentBook(book); },
            Qt::QueuedConnection);
    }
    m_recentMenu->menuAction()->setEnabled(!books.isEmpty());
}

void Form1::openRecentBook(const RecentBook &book)
{
    if (!isExistingFile(book.file)) {
        ConfigFile config(configPath());
        forgetRecentBook(config, book.file);
        showNoticeBox(QStringLiteral("文件已不存在，已从最近阅读中移除：") + book.file);
        return;
    }
    showAtPlace(book.file, book.page, placeOf(ConfigFile(configPath()).snapshot(), book.file));
}
