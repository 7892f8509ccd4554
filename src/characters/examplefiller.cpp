/*
 * Overwrites the caller's record with a randomly picked example, shows it in the sheet, and puts
 * it in the character list before the text is updated.
 */
#include "characters/examplecharacters.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"

#include <QAction>
#include <QCheckBox>

#include <cstdlib>

void MainWindow::fillExampleCharacter(Character *record)
{
    // The remainder keeps the row within 0 to 4.
    const ExampleCharacter &row = ExampleCharacters::at(std::rand() % ExampleCharacters::count);
    // A hidden field was emptied when it was hidden, and stays empty.
    *record = ExampleCharacters::record(row, !ui->actionToggle_DNA_field->isChecked(),
                                        !ui->actionToggle_Death_date_field->isChecked());
    showInSheet(*record);
    if (row.female)
        ui->female_checkBox->setChecked(true);

    characters.append(record);
    updateAllCharacterText();
}
