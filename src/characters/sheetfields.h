#pragma once

#include "characters/character.h"
#include "mainwindow/ui_mainwindow.h"

// The sheet's line edits and the record fields they edit, in the order
// in which a record is read from the sheet and written back to it.
struct SheetField
{
    QLineEdit *Ui_MainWindow::*edit;
    QString Character::*value;
};

inline constexpr SheetField sheetFields[] = {
    {&Ui_MainWindow::nameField, &Character::name},
    {&Ui_MainWindow::dnaField, &Character::dna},
    {&Ui_MainWindow::religionField, &Character::religion},
    {&Ui_MainWindow::cultureField, &Character::culture},
    {&Ui_MainWindow::dynField, &Character::dynasty},
    {&Ui_MainWindow::houseField, &Character::house},
    {&Ui_MainWindow::bdayField, &Character::birth},
    {&Ui_MainWindow::deathdayField, &Character::death},
};
