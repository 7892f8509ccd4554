#pragma once

#include <QGraphicsObject>
#include <QString>

struct Character;
class QGraphicsSceneMouseEvent;

// The box of one character in the family tree. Dropping it on another token
// links the two (spouses, or this one as the other's child); a right click
// offers to remove its links. The token edits only the two records' link
// fields and asks the main window for everything else through its signals.
class CharacterToken : public QGraphicsObject
{
    Q_OBJECT

public:
    enum { Type = UserType + 1 };

    explicit CharacterToken(Character *character, QGraphicsItem *parent = nullptr);
    ~CharacterToken() override;

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option,
               QWidget *widget = nullptr) override;

    // What the token shows for record: its script id, then (with a dynasty)
    // its name and its sex.
    static QString labelText(const Character &record);

    // The active character's token is drawn with an outline.
    void setHighlighted(bool on);
    bool isHighlighted() const { return highlighted; }

    Character *const character; // not owned

signals:
    void relationshipsChanged();
    void spousesSet(QString character1Id, QString character2Id);
    void parentSet(QString character1Id, QString character2Id);
    void tokenMoved(QString characterId);
    void removeSpousesRequested(QString characterId);
    void removeParentsRequested(QString characterId);
    // Asked for from the token's menu; the receiver must not delete the
    // token before the event that asked has returned (connect it queued).
    void removeCharacterRequested(QString characterId);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    // False when the character is to be removed: nothing else may be offered.
    bool offerRemoval(const QPoint &screenPos);
    void offerLink(CharacterToken *other, const QPoint &screenPos);
    void linkAsSpouses(CharacterToken *other);
    void linkAsChildOf(CharacterToken *other);

    bool highlighted = false;
};
