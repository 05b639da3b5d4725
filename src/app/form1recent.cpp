#include "app/form1.h"
#include "base/nativepath.h"
#include "settings/configfile.h"
#include "settings/configkeys.h"
#include "settings/recentbooks.h"
#include "widgets/errorbox.h"

#include <QFileInfo>
#include <QMenu>

namespace {

// The file's name and its page; an ampersand in the name is shown, not taken as an access key.
QString recentCaption(const RecentBook &book)
{
    QString name = QFileInfo(book.file).fileName();
    name.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return name + QStringLiteral("（第 ") + QString::number(book.page) + QStringLiteral(" 页）");
}

} // namespace

void Form1::buildRecentMenu()
{
    m_popupMenu1->addSeparator();
    m_recentMenu = m_popupMenu1->addMenu(QStringLiteral("最近阅读"));
    m_recentMenu->setObjectName(QStringLiteral("RecentMenu"));
    m_recentMenu->setToolTipsVisible(true);
    connect(m_popupMenu1, &QMenu::aboutToShow, this,
            [this] { guarded([this] { fillRecentMenu(); }); });
}

void Form1::fillRecentMenu()
{
    m_recentMenu->clear();
    const QList<RecentBook> books = readRecentBooks(ConfigFile(configPath()).snapshot());
    for (const RecentBook &book : books) {
        QAction *action = m_recentMenu->addAction(recentCaption(book));
        action->setToolTip(book.file);
        connect(
            action, &QAction::triggered, this,
            [this, book] { guarded([&] { openRecentBook(book); }); }, Qt::QueuedConnection);
    }
    m_recentMenu->menuAction()->setEnabled(!books.isEmpty());
}

void Form1::openRecentBook(const RecentBook &book)
{
    if (!isExistingFile(book.file)) {
        ConfigFile config(configPath());
        forgetRecentBook(config, book.file);
        throw AppError(QStringLiteral("文件已不存在，已从最近阅读中移除：") + book.file);
    }
    m_state.CurrentPage = book.page;
    ShowPage(book.file, book.page);
}
