#include "examplecharacters.h"

#include "mainwindow.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>

#include <cstdlib>

namespace ExampleCharacters {

namespace {

constexpr ExampleCharacter examples[count] = {
    {"Quillan", "tirsk", "protestant", "swedish", "tirsk_1", "1594.12.9", "1632.11.6", false},
    {"Brenic", "normandy", "catholic", "english", "normandy_1", "1068.8.20", "1135.12.1", false},
    {"Orlaine", "artois", "catholic", "french", "artois_1", "1268.3.20", "1329.11.27", true},
    {"Tovald", "morlan", "catholic", "french", "morlan_1", "1268.4.4", "1314.11.29", false},
    {"Serano", "veronde", "catholic", "italian", "veronde_1", "1265.3.17", "1321.9.14", false},
};

} // namespace

const ExampleCharacter &at(int k)
{
    return examples[k];
}

} // namespace ExampleCharacters

void MainWindow::fillExampleCharacter(Character *record)
{
    const ExampleCharacter &row = ExampleCharacters::at(std::rand() % ExampleCharacters::count);
    const bool dnaShown = !ui->actionToggle_DNA_field->isChecked();
    const bool deathShown = !ui->actionToggle_Death_date_field->isChecked();

    ui->nameField->setText(QString::fromUtf8(row.name));
    ui->dynField->setText(QString::fromUtf8(row.dynasty));
    ui->religionField->setText(QString::fromUtf8(row.religion));
    ui->cultureField->setText(QString::fromUtf8(row.culture));
    if (dnaShown)
        ui->dnaField->setText(QString::fromUtf8(row.dna));
    ui->bdayField->setText(QString::fromUtf8(row.birth));
    if (deathShown)
        ui->deathdayField->setText(QString::fromUtf8(row.death));
    if (row.female)
        ui->female_checkBox->setChecked(true);

    record->index = 1;
    record->id = QStringLiteral("character_%1").arg(1);
    record->name = QString::fromUtf8(row.name);
    record->dynasty = QString::fromUtf8(row.dynasty);
    record->religion = QString::fromUtf8(row.religion);
    record->culture = QString::fromUtf8(row.culture);
    if (row.female)
        record->sex = QStringLiteral("female");
    if (dnaShown)
        record->dna = QString::fromUtf8(row.dna);
    record->birth = QString::fromUtf8(row.birth);
    if (deathShown)
        record->death = QString::fromUtf8(row.death);

    characters.append(record);
    updateAllCharacterText();
}
