#include "mainwindow.h"

void MainWindow::openFile() {}
void MainWindow::saveFileAs() {}
void MainWindow::saveFile() {}
void MainWindow::closeFile() {}
void MainWindow::reloadFile() {}
void MainWindow::on_openFileEdit_modificationChanged(bool) {}
void MainWindow::on_actionOpen_in_File_Explorer_triggered() {}
