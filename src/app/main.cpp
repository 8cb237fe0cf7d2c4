/*
 * Sets the main window's title and size, and brings it forward, restoring it when minimized.
 */
#include "main.h"

#include "appinfo.h"

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(AppInfo::title());
    resize(1024, 700);
}

void TfrmMain::bringToFront() {
    if (isMinimized()) showNormal();
    show();
    raise();
    activateWindow();
}
