#include "mainwindow.h"

void MainWindow::addCharacterToken(Character *) {}
void MainWindow::drawSpouseLine(QString, QString) {}
void MainWindow::drawParentLine(QString, QString) {}
void MainWindow::updateAllLines() {}
void MainWindow::on_removeSpousesRequested(QString) {}
void MainWindow::on_removeParentsRequested(QString) {}
