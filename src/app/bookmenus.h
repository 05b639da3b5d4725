#pragma once

#include "app/readerfeature.h"

struct BookRecord;

// The context menu's book menus: how the book is read (its code page and its script), kept in
// its record, and the books read lately, each opened at its page.
class BookMenus final : public ReaderFeature
{
    Q_OBJECT

public:
    explicit BookMenus(const ReaderParts &parts);

    void addMenus(QMenu *menu) override;

    QMenu *encodingMenu() const { return m_encodingMenu; }
    QMenu *conversionMenu() const { return m_conversionMenu; }
    QMenu *recentMenu() const { return m_recentMenu; }

    void fillRecentMenu();
    void openRecentBook(const BookRecord &book);

private:
    template <typename Choice>
    QMenu *addChoiceMenu(QMenu *parent, const QString &title, const QString &objectName,
                         const QList<Choice> &choices, QString BookRecord::*field);

    QMenu *m_encodingMenu = nullptr;
    QMenu *m_conversionMenu = nullptr;
    QMenu *m_recentMenu = nullptr;
};
