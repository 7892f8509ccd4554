/*
 * Checks how character tokens in a family tree are labelled, painted and linked by mouse. The
 * label and paint tests work on a bare Character record; the others show a fresh MainWindow, add
 * records and place their tokens. They then queue the menu and message box answers, and only after
 * that send the drag or right click that brings the menus up. The outcome is read back from the
 * records, the line items, the token positions and the characterSheet text. No state passes from
 * one test to the next, since the class has no fields.
 */
#include "characters/character.h"
#include "familytree/charactertoken.h"
#include "mainwindow/mainwindow.h"
#include "support/testsupport.h"
#include "support/treefixture.h"

#include <QGraphicsPathItem>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>

using namespace TreeFixture;

// Qt Test finds the private slots through the meta-object and runs them as tests. A slot ending in
// _data is not a test itself: it fills the table for the slot of the same name, which then runs
// once per row.
class TestCharacterToken : public QObject
{
    Q_OBJECT

private slots:
    void label_data();
    void label();
    void paintsBoxAndText();
    void dropAsSpouse();
    void dropAsParentBySex();
    void dropAsSpouseListsOnce_data();
    void dropAsSpouseListsOnce();
    void dropAsParentAsksOrRefuses_data();
    void dropAsParentAsksOrRefuses();
    void releaseOverLineOnlyOffersNothing();
    void rightReleaseOverStackedTokens();
    void dropOnOverlapOffersTopmostOnly();
};

// The record's index is fixed at 3 in label(), hence the _3 in the expected ids. The label has the
// script id, the name and the sex on separate lines, and an empty sex reads as male.
void TestCharacterToken::label_data()
{
    QTest::addColumn<QString>("dynasty");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("expected");
    QTest::newRow("male") << "d"
                          << "N"
                          << ""
                          << "d_3\nN\nmale";
    QTest::newRow("female") << "d"
                            << "N"
                            << "female"
                            << "d_3\nN\nfemale";
    // Without a dynasty the id falls back to character_3, and the name and sex lines are dropped
    // even though both are set.
    QTest::newRow("no dynasty: script id only") << ""
                                                << "N"
                                                << "female"
                                                << "character_3";
    // Guards against building the label with chained arg() calls: a %1 or %2 typed by the user
    // would then be taken as a place marker and swallow a later value.
    QTest::newRow("placeholders in the name stay as typed") << "d%2"
                                                            << "%1 %3"
                                                            << ""
                                                            << "d%2_3\n%1 %3\nmale";
}

void TestCharacterToken::label()
{
    QFETCH(QString, dynasty);
    QFETCH(QString, name);
    QFETCH(QString, sex);
    QFETCH(QString, expected);
    Character record;
    record.index = 3;
    record.dynasty = dynasty;
    record.name = name;
    record.sex = sex;
    QCOMPARE(CharacterToken::labelText(record), expected);
}

void TestCharacterToken::paintsBoxAndText()
{
    Character record;
    record.index = 12;
    CharacterToken token(&record);
    QCOMPARE(token.boundingRect(), QRectF(0, 0, 100, 50));
    QImage image(100, 50, QImage::Format_RGB32);
    // Black differs from the border, fill and text colours checked below, so a pixel that paint()
    // missed can't pass as a painted one.
    image.fill(Qt::black);
    QPainter painter(&image);
    // The style option is null here, so paint() has to manage without reading it.
    token.paint(&painter, nullptr);
    painter.end();
    QCOMPARE(image.pixelColor(0, 0), QColor(54, 54, 54));
    QCOMPARE(image.pixelColor(3, 3), QColor(78, 78, 78));
    // Glyph shapes depend on the installed font, so the test counts pure white pixels over the
    // whole box and asks for a low minimum instead of comparing exact positions.
    int white = 0;
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 100; ++x)
            white += image.pixelColor(x, y) == QColor(Qt::white);
    }
    QVERIFY(white > 10);
    QCOMPARE(image.pixelColor(3, 25), QColor(78, 78, 78)); // text centred, not at the edge
}

// Dropping A on B at (300, 160) and choosing the spouse entry.
void TestCharacterToken::dropAsSpouse()
{
    MainWindow window;
    QVERIFY(showTree(window));
    Character *a = addCharacter(window, 2, QStringLiteral("house"));
    Character *b = addCharacter(window, 3, QStringLiteral("house"), QStringLiteral("female"));
    tokenOf(window, b)->setPos(300, 160);

    MenuAnswers answers({QStringLiteral("Set as spouse")});
    // The target is the centre of b's token: 300 + 100 / 2 = 350 and 160 + 50 / 2 = 185.
    drag(window, tokenOf(window, a), QPointF(350, 185));
    QCOMPARE(answers.seen, QList<QStringList>({{"Set as spouse", "Set as parent"}}));
    // Choosing the spouse entry moves the dropped token beside its partner: 300 - 180 = 120, which
    // is one token width of 100 plus a gap of 20. The partner stays where it was.
    QCOMPARE(tokenOf(window, a)->pos(), QPointF(180, 160));
    QCOMPARE(tokenOf(window, b)->pos(), QPointF(300, 160));
    QCOMPARE(a->spouseIds, QStringList{b->id});
    QCOMPARE(b->spouseIds, QStringList{a->id});
    QCOMPARE(window.spouseLines.size(), 1);
    // The line runs from the bottom centre of a, (180 + 50, 160 + 50), down 15, across to b's
    // centre at x = 350 and up to b's bottom edge. It therefore depends on a's position after the
    // move, not on where the mouse let go.
    QCOMPARE(pointsOf(window.spouseLines.first()),
             QPolygonF({{230, 210}, {230, 225}, {350, 225}, {350, 210}}));
    FIND_CHILD(QPlainTextEdit, sheet, &window, "characterSheet");
    QVERIFY(sheet->toPlainText().contains(QStringLiteral("add_spouse = house_3")));
}

// A mother first, then a father: the second choice keeps the first.
void TestCharacterToken::dropAsParentBySex()
{
    MainWindow window;
    QVERIFY(showTree(window));
    Character *child = addCharacter(window, 2);
    Character *mother = addCharacter(window, 3, QString(), QStringLiteral("female"));
    Character *father = addCharacter(window, 4);

    MenuAnswers answers({QStringLiteral("Set as parent"), QStringLiteral("Set as parent")});
    drag(window, tokenOf(window, child), tokenOf(window, mother)->sceneBoundingRect().center());
    // The menu entry is the same for both parents; the sex of the token dropped on decides which
    // field is filled. The father below has an empty sex, which counts as male.
    QCOMPARE(child->motherId, mother->id);
    QVERIFY(child->fatherId.isEmpty());
    tokenOf(window, child)->setPos(0, 300); // off the mother, which lies above it
    drag(window, tokenOf(window, child), tokenOf(window, father)->sceneBoundingRect().center());
    QCOMPARE(answers.seen.size(), 2);
    QCOMPARE(child->fatherId, father->id);
    QCOMPARE(child->motherId, mother->id);
    // Sharing a child must not marry the two parents, nor may the link run from parent to child.
    QVERIFY(mother->spouseIds.isEmpty() && father->fatherId.isEmpty());
    // Two parents still give a single entry, keyed by the child's id.
    QCOMPARE(window.parentLines.keys(), QStringList{child->id});
}

void TestCharacterToken::dropAsSpouseListsOnce_data()
{
    QTest::addColumn<int>("drops");
    // In the one-sided row the drop has to add the missing half to a without listing a twice on b.
    QTest::addColumn<bool>("oneSided"); // b listed a as spouse before, a not b

    QTest::newRow("once") << 1 << false;
    QTest::newRow("twice") << 2 << false;
    QTest::newRow("three times") << 3 << false;
    QTest::newRow("on a one-sided marriage") << 1 << true;
}

void TestCharacterToken::dropAsSpouseListsOnce()
{
    QFETCH(int, drops);
    QFETCH(bool, oneSided);
    MainWindow window;
    QVERIFY(showTree(window));
    Character *a = addCharacter(window, 2, QStringLiteral("house"));
    Character *b = addCharacter(window, 3, QStringLiteral("house"), QStringLiteral("female"));
    if (oneSided)
        b->spouseIds << a->id;
    for (int drop = 0; drop < drops; ++drop) {
        // An accepted drop leaves a beside b, so both tokens go back to their starting places
        // before the next round.
        tokenOf(window, a)->setPos(0, 300);
        tokenOf(window, b)->setPos(300, 160);
        // Built anew in each round, so that seen counts the menus of this drop alone.
        MenuAnswers answers({QStringLiteral("Set as spouse")});
        drag(window, tokenOf(window, a), QPointF(350, 185));
        QCOMPARE(answers.seen.size(), 1);
    }
    QCOMPARE(a->spouseIds, QStringList{b->id});
    QCOMPARE(b->spouseIds, QStringList{a->id});
    QCOMPARE(window.spouseLines.size(), 1);
    FIND_CHILD(QPlainTextEdit, sheet, &window, "characterSheet");
    // Each partner's id may appear once as a spouse in the script, so repeated drops must not pile
    // up lines there either.
    QCOMPARE(sheet->toPlainText().count(QStringLiteral("add_spouse = house_3")), 1);
    QCOMPARE(sheet->toPlainText().count(QStringLiteral("add_spouse = house_2")), 1);
}

// In "before" and the drop columns a number is a position in the record list, so 0 is house_2.
// "0:1 0:2" gives character 0 the father 1 and the mother 2. In "parents" the colon parts father
// from mother: "1:4" is father 1 and mother 4, "1:" is father 1 and no mother.
void TestCharacterToken::dropAsParentAsksOrRefuses_data()
{
    // Characters house_2 (male), house_3 (male), house_4 (female), house_5
    // (male), house_6 (female), numbered 0 to 4 here.
    QTest::addColumn<QString>("before"); // child:parent links set beforehand
    QTest::addColumn<int>("dropped");
    QTest::addColumn<int>("onto");
    QTest::addColumn<int>("button"); // the answer to the box, 0 for none
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("named"); // characters the box names
    QTest::addColumn<QString>("parents");   // the dropped one's father:mother after

    QTest::newRow("first father") << "" << 0 << 1 << 0 << "" << QStringList() << "1:";
    // Choosing the parent already set changes nothing, so no box is expected.
    QTest::newRow("same father again") << "0:1" << 0 << 1 << 0 << "" << QStringList() << "1:";
    QTest::newRow("father replaced") << "0:1" << 0 << 3 << int(QMessageBox::Yes) << "Replace Parent"
                                     << QStringList{"house_2", "house_3", "house_5"} << "3:";
    QTest::newRow("father kept") << "0:1" << 0 << 3 << int(QMessageBox::Cancel) << "Replace Parent"
                                 << QStringList{"house_2", "house_3", "house_5"} << "1:";
    // Only the parent of the same sex is up for replacement, so the box names the old and new
    // mother but the father, house_3, is not in the expected list.
    QTest::newRow("mother replaced, father kept")
        << "0:1 0:2" << 0 << 4 << int(QMessageBox::Yes) << "Replace Parent"
        << QStringList{"house_2", "house_4", "house_6"} << "1:4";
    QTest::newRow("own child refused") << "1:0" << 0 << 1 << int(QMessageBox::Ok) << "Link Refused"
                                       << QStringList{"house_2", "house_3"} << ":";
    // 1 is the child of 0 and 3 the child of 1, so taking 3 as a father would make 0 its own
    // ancestor.
    QTest::newRow("own grandchild refused")
        << "1:0 3:1" << 0 << 3 << int(QMessageBox::Ok) << "Link Refused"
        << QStringList{"house_2", "house_5"} << ":";
    // The path down runs 0, then daughter 2, then her son 3, so the search for descendants must
    // follow mothers as well as fathers. As 0 already has father 1, a replace question would fit
    // too; the expected title shows that the refusal comes first, and father 1 stays.
    QTest::newRow("grandchild through a mother refused")
        << "2:0 3:2 0:1" << 0 << 3 << int(QMessageBox::Ok) << "Link Refused"
        << QStringList{"house_2", "house_5"} << "1:";
}

void TestCharacterToken::dropAsParentAsksOrRefuses()
{
    QFETCH(QString, before);
    QFETCH(int, dropped);
    QFETCH(int, onto);
    QFETCH(int, button);
    QFETCH(QString, title);
    QFETCH(QStringList, named);
    QFETCH(QString, parents);

    MainWindow window;
    QVERIFY(showTree(window));
    QList<Character *> records;
    const QStringList sexes{"", "", "female", "", "female"};
    for (int i = 0; i < sexes.size(); ++i) {
        records << addCharacter(window, i + 2, QStringLiteral("house"), sexes.at(i),
                                QStringLiteral("Name %1").arg(i));
        // Steps of 200 across and 100 up keep the 100 by 50 tokens apart, so each drop meets just
        // one of the added tokens.
        tokenOf(window, records.last())->setPos(i * 200, 400 - 100 * i);
    }
    // Skipping empty parts matters for rows with an empty "before", which would otherwise yield
    // one blank link read as 0:0.
    for (const QString &link : before.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Character *child = records.at(link.section(QLatin1Char(':'), 0, 0).toInt());
        const Character *parent = records.at(link.section(QLatin1Char(':'), 1).toInt());
        (parent->sex.isEmpty() ? child->fatherId : child->motherId) = parent->id;
        INVOKE(&window, "drawParentLine", Q_ARG(QString, child->id), Q_ARG(QString, parent->id));
    }
    // The links above were written straight into the records, so the script text is refreshed
    // before the drop.
    INVOKE(&window, "updateAllCharacterText");

    TestSupport::DialogQueue dialogs;
    // Rows with button 0 queue no answer, and the titles check below then expects that no box was
    // shown.
    if (button)
        dialogs.answer({TestSupport::press(button)});
    MenuAnswers answers({QStringLiteral("Set as parent")});
    drag(window, tokenOf(window, records.at(dropped)),
         tokenOf(window, records.at(onto))->sceneBoundingRect().center());
    QCOMPARE(answers.seen.size(), 1);
    QCOMPARE(dialogs.titles(), title.isEmpty() ? QStringList() : QStringList{title});
    // Rows without a box have an empty list here, so text(0) is not asked for when there is no
    // dialog.
    for (const QString &id : std::as_const(named))
        QVERIFY2(dialogs.text(0).contains(id), qPrintable(dialogs.text(0)));

    const Character *child = records.at(dropped);
    const auto idOf = [&](const QString &number) {
        return number.isEmpty() ? QString() : records.at(number.toInt())->id;
    };
    QCOMPARE(child->fatherId, idOf(parents.section(QLatin1Char(':'), 0, 0)));
    QCOMPARE(child->motherId, idOf(parents.section(QLatin1Char(':'), 1)));
    // The script says what the records hold.
    FIND_CHILD(QPlainTextEdit, sheet, &window, "characterSheet");
    const QString text = sheet->toPlainText();
    // The " = {" ending finds the character's own definition, not a line such as "father =
    // house_2" in a child's block. Cutting at the first closing brace keeps later blocks out: in
    // the "own child refused" row house_3 does have a father line, while house_2 must not.
    const QString block = text.mid(text.indexOf(child->id + QStringLiteral(" = {")));
    const QString ownBlock = block.left(block.indexOf(QLatin1Char('}')));
    QCOMPARE(ownBlock.contains(QStringLiteral("father = ")), !child->fatherId.isEmpty());
    if (!child->fatherId.isEmpty())
        QVERIFY(ownBlock.contains(QStringLiteral("father = ") + child->fatherId));
}

void TestCharacterToken::releaseOverLineOnlyOffersNothing()
{
    MainWindow window;
    QVERIFY(showTree(window));
    Character *child = addCharacter(window, 2);
    // The character that the window holds before the test adds its own serves as parent.
    Character *parent = window.characters.first();
    tokenOf(window, child)->setPos(0, 300);
    child->fatherId = parent->id;
    INVOKE(&window, "drawParentLine", Q_ARG(QString, child->id), Q_ARG(QString, parent->id));
    QCOMPARE(window.parentLines.size(), 1);

    // Dragged by its top-left corner onto the line's vertical leg at x = 50.
    TestSupport::PopupAnswer unexpected([](QMenu *menu) { menu->close(); }, 300);
    drag(window, tokenOf(window, child), QPointF(50, 100), QPointF(1, 1));
    // Grabbed at (1, 1) and released at (50, 100), the token must end at (49, 99). This shows the
    // drag took place, so the missing menu below isn't just a missed grab.
    QCOMPARE(tokenOf(window, child)->pos(), QPointF(49, 99));
    // Gives a menu that opens after the release time to appear before the check.
    QTest::qWait(50);
    QVERIFY(!unexpected.answered());
}

// Right release over U lying above T: U's own menu, then the link menu for T.
void TestCharacterToken::rightReleaseOverStackedTokens()
{
    MainWindow window;
    QVERIFY(showTree(window));
    Character *lower = addCharacter(window, 2);
    Character *upper = addCharacter(window, 3, QString(), QStringLiteral("female"));
    tokenOf(window, lower)->setPos(100, 200);
    tokenOf(window, upper)->setPos(130, 210);

    // The first menu belongs to the upper token and gets an empty answer, so none of its remove
    // entries is chosen; the second is the link menu.
    MenuAnswers answers({QString(), QStringLiteral("Set as parent")});
    // The point lies in both tokens: lower spans x 100 to 200 and y 200 to 250, upper x 130 to 230
    // and y 210 to 260.
    click(window, QPointF(150, 230), Qt::RightButton);
    QCOMPARE(answers.seen,
             QList<QStringList>({{"Remove spouses", "Remove Parents", "Remove character"},
                                 {"Set as spouse", "Set as parent"}}));
    // The upper token takes the child's part and the lower one, having no sex set, becomes its
    // father.
    QCOMPARE(upper->fatherId, lower->id);
}

// Dropped where two tokens overlap, the link menu names the topmost only.
void TestCharacterToken::dropOnOverlapOffersTopmostOnly()
{
    MainWindow window;
    QVERIFY(showTree(window));
    Character *dropped = addCharacter(window, 2);
    Character *lower = addCharacter(window, 3);
    Character *upper = addCharacter(window, 4, QString(), QStringLiteral("female"));
    tokenOf(window, lower)->setPos(100, 200);
    tokenOf(window, upper)->setPos(130, 210);

    // One menu is expected but two answers are queued, so a second menu for the lower token would
    // also be answered and show up in the checks instead of waiting for a choice.
    MenuAnswers answers({QStringLiteral("Set as parent"), QStringLiteral("Set as parent")});
    drag(window, tokenOf(window, dropped), QPointF(150, 230));
    QTest::qWait(50);
    QCOMPARE(answers.seen.size(), 1);
    QCOMPARE(dropped->motherId, upper->id);
    // The two candidates differ in sex on purpose: a link to the lower one would land in fatherId,
    // apart from the mother link to the upper.
    QVERIFY(dropped->fatherId.isEmpty());
}

// Supplies main() with the application object that the widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestCharacterToken)
#include "tst_charactertoken.moc"
