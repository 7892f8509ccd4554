// Family-tree costs that grow with the tree: adding a token (the free-place
// search), one drag step of a token that has lines (re-routing), and
// painting the whole view at full size and zoomed out to fit.
//
// Trees of 100, 1000 and 5000 characters (10000 for painting), each child
// hanging from a parent line. DYNAST_BENCH_QUICK=1 keeps to 100 characters.
#include "characters/character.h"
#include "familytree/charactertoken.h"
#include "familytree/treeviewcontroller.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>

class BenchFamilyTree : public QObject
{
    Q_OBJECT

private slots:
    void addToken_data() { sizes(); }
    void addToken();
    void moveTokenWithLines_data() { sizes(); }
    void moveTokenWithLines();
    void dragStepOnView_data() { sizes(); }
    void dragStepOnView();
    void paintView_data();
    void paintView();

private:
    void sizes();
};

namespace {

Character *addCharacter(MainWindow &window, int index)
{
    auto *record = new Character();
    record->index = index;
    record->dynasty = QStringLiteral("house");
    record->id = QStringLiteral("house_%1").arg(index);
    record->name = QStringLiteral("Name %1").arg(index);
    if (index % 2 == 0)
        record->sex = QStringLiteral("female");
    window.characters.append(record);
    window.characterMap.insert(record->id, record);
    window.addCharacterToken(record);
    return record;
}

// n characters in a binary tree: every character but the root hangs from a
// parent line to character index / 2.
void buildTree(MainWindow &window, int n)
{
    QList<Character *> records{window.characters.first()};
    for (int index = 2; index <= n; ++index)
        records.append(addCharacter(window, index));
    for (int index = 2; index <= n; ++index) {
        Character *child = records.at(index - 1);
        const Character *parent = records.at(index / 2 - 1);
        if (parent->sex == QLatin1String("female"))
            child->motherId = parent->id;
        else
            child->fatherId = parent->id;
        QMetaObject::invokeMethod(&window, "drawParentLine", Q_ARG(QString, child->id),
                                  Q_ARG(QString, parent->id));
    }
    QCOMPARE(window.parentLines.size(), n - 1);
}

// Builds the tree and shows it on the family-tree page of a shown window.
bool showBuiltTree(MainWindow &window, int n)
{
    buildTree(window, n);
    window.resize(1000, 700);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    window.ui->tabWidget->setCurrentWidget(window.ui->tab_2);
    return true;
}

// The token of a character with a parent and two children.
CharacterToken *middleToken(MainWindow &window, int n)
{
    return window.tokenMap.value(window.characters.at(n / 4)->id);
}

} // namespace

void BenchFamilyTree::sizes()
{
    QTest::addColumn<int>("characters");
    QList<int> counts{100, 1000, 5000};
    if (qEnvironmentVariableIntValue("DYNAST_BENCH_QUICK") == 1)
        counts = {100};
    for (int count : std::as_const(counts))
        QTest::addRow("%d", count) << count;
}

void BenchFamilyTree::addToken()
{
    QFETCH(int, characters);
    MainWindow window;
    buildTree(window, characters);
    int index = characters;
    QBENCHMARK
    {
        addCharacter(window, ++index);
    }
}

void BenchFamilyTree::moveTokenWithLines()
{
    QFETCH(int, characters);
    MainWindow window;
    buildTree(window, characters);
    CharacterToken *token = middleToken(window, characters);
    const QPointF home = token->pos();
    qreal shift = 0;
    QBENCHMARK
    {
        shift = shift == 0 ? 7 : 0;
        token->setPos(home + QPointF(0, shift));
    }
}

void BenchFamilyTree::dragStepOnView()
{
    QFETCH(int, characters);
    MainWindow window;
    QVERIFY(showBuiltTree(window, characters));
    QGraphicsView *view = window.ui->familyTreeView;
    CharacterToken *token = middleToken(window, characters);
    view->centerOn(token);
    QWidget *viewport = view->viewport();
    const QPoint grip = view->mapFromScene(token->pos() + QPointF(50, 10));

    QTest::mousePress(viewport, Qt::LeftButton, {}, grip);
    qreal shift = 0;
    QBENCHMARK
    {
        shift = shift == 0 ? 7 : 0;
        const QPoint to = grip + QPoint(0, int(shift));
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, grip);
}

void BenchFamilyTree::paintView_data()
{
    QTest::addColumn<int>("characters");
    QTest::addColumn<bool>("fit"); // else at zoom 1, centred on the middle token
    const int count = qEnvironmentVariableIntValue("DYNAST_BENCH_QUICK") == 1 ? 100 : 10000;
    QTest::addRow("%d at 1.0", count) << count << false;
    QTest::addRow("%d fitted", count) << count << true;
}

void BenchFamilyTree::paintView()
{
    QFETCH(int, characters);
    QFETCH(bool, fit);
    MainWindow window;
    QVERIFY(showBuiltTree(window, characters));
    QGraphicsView *view = window.ui->familyTreeView;
    QCoreApplication::processEvents(); // the view takes the grown scene rect
    if (fit) {
        auto *controller = window.findChild<TreeViewController *>();
        QVERIFY(controller);
        controller->fitToView();
    } else {
        view->centerOn(middleToken(window, characters));
    }
    // 10000 characters fit only at the 0.05 floor, with about 6300 items
    // in view; at 1.0 the long parent lines crossing it make about 2600.
    QWidget *viewport = view->viewport();
    QBENCHMARK
    {
        viewport->repaint();
    }
}

QTEST_MAIN(BenchFamilyTree)
#include "bench_familytree.moc"
