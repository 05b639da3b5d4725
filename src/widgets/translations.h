#pragma once

class QCoreApplication;

// Qt's own dialogs and buttons speak Chinese like the rest of the program.
void installChineseTranslations(QCoreApplication &app);
