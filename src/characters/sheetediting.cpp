#include "mainwindow.h"

#include "ui_mainwindow.h"

void MainWindow::on_FieldEdited(const QString &) {}
void MainWindow::on_addCharacter_clicked() {}
void MainWindow::on_female_checkBox_stateChanged(int) {}
void MainWindow::on_rtraits_checkBox_stateChanged(int) {}
void MainWindow::on_traitButton_clicked() {}
void MainWindow::on_dna_checkBox_checkStateChanged(Qt::CheckState) {}
void MainWindow::on_TARQ_checkBox_checkStateChanged(Qt::CheckState) {}
void MainWindow::on_actionChange_character_index_triggered() {}
void MainWindow::on_actionToggle_DNA_field_toggled(bool) {}
void MainWindow::on_actionToggle_Death_date_field_toggled(bool) {}
void MainWindow::refreshDna(Character *) {}
