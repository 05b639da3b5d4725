#pragma once

class QFileDialog;

// The open dialog's folder view watches its folder for changes only while the dialog is shown:
// hidden, a replaced Config.ini beside it costs the reader nothing. Each showing reads the
// folder afresh, so what changed while it was hidden is listed.
void watchFolderOnlyWhileShown(QFileDialog *dialog);
