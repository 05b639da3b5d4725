#pragma once

#include "app/readerfeature.h"

class QDialog;
class QTableWidget;

// 快捷键 (F1): every command of the context menu with its key, read from the menu the command
// table made, and the keys that are no command.
class KeyHelp final : public ReaderFeature
{
    Q_OBJECT

public:
    explicit KeyHelp(const ReaderParts &parts);

    QList<Command> commands() override;

    void showKeys();
    QDialog *dialog() const { return m_dialog; }
    QTableWidget *table() const { return m_table; }

private:
    QDialog *m_dialog;
    QTableWidget *m_table;
};
