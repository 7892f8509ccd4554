#pragma once

#include <QObject>
#include <QString>

class CharacterToken;
class MainWindow;

// Takes the signals of every token for the window. Each token's signals are
// connected to these slots by method index, which costs a connection no
// slot object of its own (with tens of thousands of tokens, a fair part of
// a token's memory), and keeps the window's own list of senders, which
// QObject::sender() walks, short.
class TokenSignals : public QObject
{
    Q_OBJECT

public:
    TokenSignals(MainWindow &window, QObject *parent);

    // Connects the token's signals to the window's slots for them.
    void connectToken(CharacterToken *token);

private slots:
    void relationshipsChanged();
    void spousesSet(QString char1Id, QString char2Id);
    void parentSet(QString char1Id, QString char2Id);
    void removeSpousesRequested(QString characterId);
    void removeParentsRequested(QString characterId);
    void removeCharacterRequested(QString characterId);

private:
    MainWindow &window;
};
