#include "characters/character.h"
#include "familytree/charactertoken.h"
#include "familytree/tokenhalo.h"
#include "familytree/treecells.h"
#include "familytree/treeviewcontroller.h"
#include "mainwindow/mainwindow.h"
#include "mainwindow/ui_mainwindow.h"
#include "support/filesizelimit.h"
#include "support/testsupport.h"
#include "support/treefixture.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QImage>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QXmlStreamReader>

#include <algorithm>

#include <memory>

using namespace TreeFixture;

class TestTreeView : public QObject
{
    Q_OBJECT

private slots:
    void wheelZoom_data();
    void wheelZoom();
    void plainWheelScrolls();
    void keyZoom_data();
    void keyZoom();
    void fitToView_data();
    void fitToView();
    void backgroundMenu_data();
    void backgroundMenu();
    void exportPng();
    void exportSvg();
    void exportFailure_data();
    void exportFailure();
    void find_data();
    void find();
    void findStepping_data();
    void findStepping();
    void fitTallTree();
    void textOnlyWhenReadable_data();
    void textOnlyWhenReadable();
    void treeShownAtAnyZoom_data();
    void treeShownAtAnyZoom();
    void handCursor_data();
    void handCursor();
    void lineRepaintsItsStrips_data();
    void lineRepaintsItsStrips();
};

namespace {

const QString fitEntry = QStringLiteral("Fit to View");
const QString pngEntry = QString::fromUtf8("Export as PNG…");
const QString svgEntry = QString::fromUtf8("Export as SVG…");
const QString arrangeEntry = QStringLiteral("Arrange Tree");

QGraphicsView *viewOf(MainWindow &window)
{
    return window.ui->familyTreeView;
}

double zoomOf(MainWindow &window)
{
    return viewOf(window)->transform().m11();
}

void setZoom(MainWindow &window, double zoom, QPointF centre)
{
    viewOf(window)->setTransform(QTransform::fromScale(zoom, zoom));
    viewOf(window)->centerOn(centre);
}

// 25 tokens, house_1 … house_25, on a 5 × 5 grid 700 apart across and 550
// down: far larger than the view at zoom 1.
const QPointF bigTreeCentre(1450, 1125);

void bigTree(MainWindow &window)
{
    Character *first = window.characters.first();
    first->dynasty = QStringLiteral("house");
    first->name = QStringLiteral("Name 1");
    for (int index = 2; index <= 25; ++index)
        addCharacter(window, index, QStringLiteral("house"), QString(),
                     QStringLiteral("Name %1").arg(index));
    for (int i = 0; i < window.characters.size(); ++i)
        tokenOf(window, window.characters.at(i))->setPos((i % 5) * 700, (i / 5) * 550);
    // The view learns the grown scene rect from the event loop.
    QCoreApplication::processEvents();
}

// The shown window with the view focused, for the shortcuts.
bool focusView(MainWindow &window)
{
    if (!showTree(window))
        return false;
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return false;
    viewOf(window)->setFocus();
    return viewOf(window)->hasFocus();
}

void wheel(MainWindow &window, QPoint at, int angle, Qt::KeyboardModifiers modifiers)
{
    QWidget *viewport = viewOf(window)->viewport();
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

// A right press and release on the viewport as the platform delivers it: the
// press, the context-menu event that follows it, then the release.
void rightClick(MainWindow &window, QPoint at)
{
    QWidget *viewport = viewOf(window)->viewport();
    QTest::mousePress(viewport, Qt::RightButton, {}, at);
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
    QApplication::sendEvent(viewport, &menuEvent);
    QTest::mouseRelease(viewport, Qt::RightButton, {}, at);
}

void rightClickScene(MainWindow &window, QPointF at)
{
    rightClick(window, viewOf(window)->mapFromScene(at));
}

// The bounds of what the tree draws: of every item but the invisible cells.
QRectF drawnBounds(const QGraphicsScene *scene)
{
    QRectF bounds;
    const QList<QGraphicsItem *> items = scene->items();
    for (const QGraphicsItem *item : items) {
        if (!TreeCells::isCell(item))
            bounds |= item->sceneBoundingRect();
    }
    return bounds;
}

// A viewport point with no item under it (but the invisible cells).
QPoint emptySpot(MainWindow &window)
{
    QGraphicsView *view = viewOf(window);
    const QRect area = view->viewport()->rect();
    for (int y = 5; y < area.height(); y += 10) {
        for (int x = 5; x < area.width(); x += 10) {
            const QList<QGraphicsItem *> under = view->items(QPoint(x, y));
            if (std::all_of(under.cbegin(), under.cend(), TreeCells::isCell))
                return QPoint(x, y);
        }
    }
    return QPoint();
}

// Three tokens: A at (0, 0) married to B at (120, 0), and C alone at
// (300, 200). The items span (0, 0)–(400, 250).
void exportTree(MainWindow &window)
{
    Character *a = window.characters.first();
    Character *b = addCharacter(window, 2, QStringLiteral("house"), QStringLiteral("female"));
    Character *c = addCharacter(window, 3, QStringLiteral("house"));
    tokenOf(window, a)->setPos(0, 0);
    tokenOf(window, b)->setPos(120, 0);
    tokenOf(window, c)->setPos(300, 200);
    a->spouseIds << b->id;
    b->spouseIds << a->id;
    QMetaObject::invokeMethod(&window, "drawSpouseLine", Q_ARG(QString, a->id),
                              Q_ARG(QString, b->id));
}

const QPointF exportTreeEmpty(250, 130);

// Chooses entry in the background menu of the export tree.
void backgroundEntry(MainWindow &window, const QString &entry)
{
    MenuAnswers answers({entry});
    rightClickScene(window, exportTreeEmpty);
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lengths of the root's width and height in CSS pixels (96 per inch).
double cssPixels(const QString &length)
{
    if (length.endsWith(QLatin1String("mm")))
        return length.chopped(2).toDouble() * 96.0 / 25.4;
    if (length.endsWith(QLatin1String("px")))
        return length.chopped(2).toDouble();
    return length.toDouble();
}

} // namespace

void TestTreeView::wheelZoom_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<int>("angle");
    QTest::addColumn<double>("expected");
    QTest::addColumn<bool>("anchored"); // whether the tree still overflows the view

    QTest::newRow("one notch in") << 1.0 << 120 << 1.25 << true;
    QTest::newRow("one notch out") << 1.0 << -120 << 0.8 << true;
    QTest::newRow("two notches in") << 1.0 << 240 << 1.5625 << true;
    QTest::newRow("half a notch") << 1.0 << 60 << std::sqrt(1.25) << true;
    QTest::newRow("clamped at 8") << 7.0 << 120 << 8.0 << true;
    QTest::newRow("stays at 8") << 8.0 << 120 << 8.0 << true;
    QTest::newRow("clamped at 0.05") << 0.06 << -120 << 0.05 << false;
    QTest::newRow("stays at 0.05") << 0.05 << -120 << 0.05 << false;
}

void TestTreeView::wheelZoom()
{
    QFETCH(double, start);
    QFETCH(int, angle);
    QFETCH(double, expected);
    QFETCH(bool, anchored);

    MainWindow window;
    QVERIFY(showTree(window));
    bigTree(window);
    setZoom(window, start, bigTreeCentre);
    const QPoint pointer(170, 130); // well off the viewport's centre
    const QPointF under = viewOf(window)->mapToScene(pointer);

    wheel(window, pointer, angle, Qt::ControlModifier);
    QVERIFY(qFuzzyCompare(zoomOf(window), expected));
    if (anchored) {
        const QPointF now = viewOf(window)->mapFromScene(under);
        QVERIFY2(
            QLineF(now, pointer).length() <= 1.0,
            qPrintable(QStringLiteral("scene point drifted to %1, %2").arg(now.x()).arg(now.y())));
    }
}

void TestTreeView::plainWheelScrolls()
{
    MainWindow window;
    QVERIFY(showTree(window));
    bigTree(window);
    setZoom(window, 1.0, bigTreeCentre);
    const int before = viewOf(window)->verticalScrollBar()->value();

    wheel(window, QPoint(170, 130), -120, Qt::NoModifier);
    QCOMPARE(zoomOf(window), 1.0);
    QVERIFY(viewOf(window)->verticalScrollBar()->value() > before);
}

void TestTreeView::keyZoom_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("expected");

    QTest::newRow("Ctrl+=") << int(Qt::Key_Equal) << 1.0 << 1.25;
    QTest::newRow("Ctrl++") << int(Qt::Key_Plus) << 1.0 << 1.25;
    QTest::newRow("Ctrl+-") << int(Qt::Key_Minus) << 1.0 << 0.8;
    QTest::newRow("Ctrl+0 zoomed in") << int(Qt::Key_0) << 3.0 << 1.0;
    QTest::newRow("Ctrl+0 zoomed out") << int(Qt::Key_0) << 0.1 << 1.0;
    QTest::newRow("Ctrl++ at 8") << int(Qt::Key_Plus) << 8.0 << 8.0;
    QTest::newRow("Ctrl+- at 0.05") << int(Qt::Key_Minus) << 0.05 << 0.05;
}

void TestTreeView::keyZoom()
{
    QFETCH(int, key);
    QFETCH(double, start);
    QFETCH(double, expected);

    MainWindow window;
    QVERIFY(focusView(window));
    bigTree(window);
    setZoom(window, start, bigTreeCentre);
    // With the pointer off the view the zoom keeps the view's centre.
    QCursor::setPos(window.mapToGlobal(QPoint(-400, -400)));
    QGraphicsView *view = viewOf(window);
    const QPoint centre = view->viewport()->rect().center();
    const QPointF underCentre = view->mapToScene(centre);

    QTest::keyClick(view, Qt::Key(key), Qt::ControlModifier);
    QVERIFY(qFuzzyCompare(zoomOf(window), expected));
    if (expected >= 1.0)
        QVERIFY(QLineF(view->mapFromScene(underCentre), centre).length() <= 1.0);
}

void TestTreeView::fitToView_data()
{
    QTest::addColumn<int>("tree"); // 0 one token, 1 big tree, 2 big tree after a far drag
    QTest::addColumn<double>("start");

    QTest::newRow("one token stays at 1") << 0 << 1.0;
    QTest::newRow("one token from zoomed out") << 0 << 0.2;
    QTest::newRow("big tree") << 1 << 1.0;
    QTest::newRow("big tree from zoomed in") << 1 << 4.0;
    QTest::newRow("big tree from zoomed out") << 1 << 0.05;
    QTest::newRow("scene grown by a far drag") << 2 << 0.05;
}

void TestTreeView::fitToView()
{
    QFETCH(int, tree);
    QFETCH(double, start);

    MainWindow window;
    QVERIFY(showTree(window));
    if (tree > 0)
        bigTree(window);
    if (tree == 2) {
        // The scene rect keeps the far place after the token comes back.
        CharacterToken *token = tokenOf(window, window.characters.last());
        const QPointF home = token->pos();
        token->setPos(9000, 7000);
        QCOMPARE(viewOf(window)->sceneRect().bottomRight(), QPointF(9100, 7050));
        token->setPos(home);
    }
    const QRectF items = drawnBounds(window.scene);
    setZoom(window, start, items.center());

    MenuAnswers answers({fitEntry});
    rightClick(window, emptySpot(window));
    QCOMPARE(answers.seen.size(), 1);
    QTest::qWait(20); // let the scroll bars settle as they would on screen

    QGraphicsView *view = viewOf(window);
    if (tree == 0) {
        QCOMPARE(zoomOf(window), 1.0);
    } else {
        QVERIFY(zoomOf(window) < 1.0);
        QVERIFY(zoomOf(window) > 0.1); // fills the view, not a speck in it
    }
    const QRectF visible = view->mapToScene(view->viewport()->rect()).boundingRect();
    for (const Character *record : std::as_const(window.characters)) {
        const QRectF box = tokenOf(window, record)->sceneBoundingRect();
        QVERIFY2(visible.contains(box),
                 qPrintable(QStringLiteral("%1 at %2, %3 outside %4, %5 %6×%7")
                                .arg(record->id)
                                .arg(box.x())
                                .arg(box.y())
                                .arg(visible.x())
                                .arg(visible.y())
                                .arg(visible.width())
                                .arg(visible.height())));
    }
}

void TestTreeView::backgroundMenu_data()
{
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<QList<QStringList>>("menus");

    const QList<QStringList> background{{fitEntry, pngEntry, svgEntry, arrangeEntry}};
    const QList<QStringList> token{{QStringLiteral("Remove spouses"),
                                    QStringLiteral("Remove Parents"),
                                    QStringLiteral("Remove character")}};
    // A at (0, 0) is C's parent; C at (400, 400). The line runs down x = 50,
    // across y = 225 and down x = 450.
    QTest::newRow("empty background") << QPointF(250, 100) << background;
    QTest::newRow("beside a parent line") << QPointF(80, 180) << background;
    QTest::newRow("on a parent line") << QPointF(250, 225) << background;
    QTest::newRow("token") << QPointF(30, 20) << token;
}

void TestTreeView::backgroundMenu()
{
    QFETCH(QPointF, at);
    QFETCH(QList<QStringList>, menus);

    MainWindow window;
    QVERIFY(showTree(window));
    Character *parent = window.characters.first();
    Character *child = addCharacter(window, 2);
    tokenOf(window, child)->setPos(400, 400);
    child->fatherId = parent->id;
    QMetaObject::invokeMethod(&window, "drawParentLine", Q_ARG(QString, child->id),
                              Q_ARG(QString, parent->id));
    viewOf(window)->centerOn(250, 225);

    MenuAnswers answers({QString(), QString()});
    rightClickScene(window, at);
    QCOMPARE(answers.seen, menus);
    QCOMPARE(zoomOf(window), 1.0);
    QCOMPARE(child->fatherId, parent->id);
}

void TestTreeView::exportPng()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tree.png"));
    MainWindow window;
    QVERIFY(showTree(window));
    exportTree(window);

    TestSupport::DialogQueue dialogs;
    dialogs.answer({TestSupport::chooseFile(path)});
    backgroundEntry(window, pngEntry);
    QCOMPARE(dialogs.titles(), QStringList{QStringLiteral("Export as PNG")});
    QCOMPARE(window.ui->statusbar->currentMessage(),
             QStringLiteral("Family tree exported to %1").arg(path));

    const QImage image(path);
    QCOMPARE(image.size(), QSize(440, 290));
    const QColor background(33, 33, 33);
    const QColor fill(78, 78, 78);
    // Scene point p is at p + (20, 20) in the picture.
    QCOMPARE(image.pixelColor(2, 2), background);
    QCOMPARE(image.pixelColor(437, 287), background);
    QCOMPARE(image.pixelColor(20 + 250, 20 + 130), background);
    QCOMPARE(image.pixelColor(20 + 5, 20 + 5), fill);
    QCOMPARE(image.pixelColor(20 + 125, 20 + 5), fill);
    QCOMPARE(image.pixelColor(20 + 395, 20 + 245), fill);
    QCOMPARE(image.pixelColor(20 + 110, 20 + 65), QColor(Qt::white)); // the spouse bar
}

void TestTreeView::exportSvg()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("tree.svg"));
    MainWindow window;
    QVERIFY(showTree(window));
    exportTree(window);

    TestSupport::DialogQueue dialogs;
    dialogs.answer({TestSupport::chooseFile(path)});
    backgroundEntry(window, svgEntry);
    QCOMPARE(dialogs.titles(), QStringList{QStringLiteral("Export as SVG")});

    QXmlStreamReader xml(contentsOf(path));
    QVERIFY(xml.readNextStartElement());
    QCOMPARE(xml.name(), QLatin1String("svg"));
    const QXmlStreamAttributes root = xml.attributes();
    QCOMPARE(qRound(cssPixels(root.value(QLatin1String("width")).toString())), 440);
    QCOMPARE(qRound(cssPixels(root.value(QLatin1String("height")).toString())), 290);
    QCOMPARE(root.value(QLatin1String("viewBox")).toString().simplified(),
             QStringLiteral("0 0 440 290"));
    int elements = 0;
    while (!xml.atEnd())
        elements += xml.readNext() == QXmlStreamReader::StartElement;
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    QVERIFY(elements > 3);
}

void TestTreeView::exportFailure_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("underFile"); // else over an existing file, with writes failing

    QTest::newRow("png under a regular file") << pngEntry << true;
    QTest::newRow("svg under a regular file") << svgEntry << true;
    QTest::newRow("png over a file, disk refusing") << pngEntry << false;
    QTest::newRow("svg over a file, disk refusing") << svgEntry << false;
}

void TestTreeView::exportFailure()
{
    QFETCH(QString, entry);
    QFETCH(bool, underFile);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file =
        dir.filePath(underFile ? QStringLiteral("file.txt") : QStringLiteral("tree.picture"));
    const QByteArray old("the picture from before\n");
    {
        QFile existing(file);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write(old);
    }
    const QString path = underFile ? file + QStringLiteral("/x.picture") : file;
    MainWindow window;
    QVERIFY(showTree(window));
    exportTree(window);

    QList<TestSupport::ModalAnswer::Handler> handlers{TestSupport::chooseFile(path)};
    if (!underFile)
        handlers << TestSupport::press(QMessageBox::Yes); // replace it?
    handlers << TestSupport::press(QMessageBox::Ok);
    TestSupport::DialogQueue dialogs;
    dialogs.answer(handlers);
    {
        std::unique_ptr<TestSupport::FileSizeLimit> limit;
        if (!underFile) {
            limit = std::make_unique<TestSupport::FileSizeLimit>(8);
            if (!limit->active())
                QSKIP("Needs a file size limit (setrlimit), which this platform does not have.");
        }
        backgroundEntry(window, entry);
    }
    QCOMPARE(dialogs.titles().size(), handlers.size());
    QCOMPARE(dialogs.titles().last(), QStringLiteral("Cannot Export Family Tree"));
    const QString warning = dialogs.text(int(handlers.size()) - 1);
    QVERIFY2(warning.contains(path), qPrintable(warning));
    QCOMPARE(contentsOf(file), old);
    QCOMPARE(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
             QStringList{QFileInfo(file).fileName()});
    QVERIFY(!window.ui->statusbar->currentMessage().contains(QLatin1String("exported")));
}

void TestTreeView::find_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("expected"); // index of the character found, 0 for none

    QTest::newRow("script id") << "house_13" << true << 13;
    QTest::newRow("script id, other case") << "HOUSE_13" << true << 13;
    QTest::newRow("padded") << "  house_7 " << true << 7;
    QTest::newRow("name") << "Name 19" << true << 19;
    QTest::newRow("name, other case") << "name 19" << true << 19;
    QTest::newRow("no match") << "house_99" << true << 0;
    QTest::newRow("cancelled") << "house_13" << false << 0;
}

void TestTreeView::find()
{
    QFETCH(QString, text);
    QFETCH(bool, accept);
    QFETCH(int, expected);

    MainWindow window;
    QVERIFY(focusView(window));
    bigTree(window);
    QGraphicsView *view = viewOf(window);
    view->centerOn(0, 0);
    const QPoint middle = view->viewport()->rect().center();
    const QPointF before = view->mapToScene(middle);
    window.ui->statusbar->clearMessage();

    bool asked = false;
    TestSupport::ModalAnswer answer([&](QWidget *widget) {
        auto *dialog = qobject_cast<QInputDialog *>(widget);
        asked = dialog != nullptr;
        if (!dialog) {
            widget->close();
            return;
        }
        dialog->setTextValue(text);
        if (accept)
            dialog->accept();
        else
            dialog->reject();
    });
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(asked);

    const QList<QGraphicsItem *> selected = window.scene->selectedItems();
    const QPointF centre = QRectF(view->viewport()->rect()).center();
    if (expected > 0) {
        CharacterToken *token = window.tokenMap.value(QStringLiteral("house_%1").arg(expected));
        QCOMPARE(selected, QList<QGraphicsItem *>{token});
        const QPointF shown = view->mapFromScene(token->sceneBoundingRect().center());
        QVERIFY(QLineF(shown, centre).length() <= 1.0);
        // Offscreen does not activate the window again after the dialog; the
        // view holds the window's focus for when it is.
        QCOMPARE(window.focusWidget(), view);
    } else {
        QVERIFY(selected.isEmpty());
        QCOMPARE(view->mapToScene(middle), before);
        QCOMPARE(window.ui->statusbar->currentMessage(),
                 accept ? QStringLiteral("No character matches \"%1\"").arg(text.trimmed())
                        : QString());
    }
}

void TestTreeView::findStepping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keys");     // after Ctrl+F: F3 forward, S for Shift+F3 back
    QTest::addColumn<QList<int>>("shown"); // index of the character shown after each

    // "house_2" is all of house_2 and a part of house_20 … house_25: the whole
    // match comes first, then the others in the characters' order.
    QTest::newRow("part of an id, other case") << "HOUSE_2"
                                               << "F3 F3" << QList<int>{2, 20, 21};
    QTest::newRow("back round the start") << "house_2"
                                          << "S S" << QList<int>{2, 25, 24};
    QTest::newRow("forward round the end") << "house_2"
                                           << "S F3 F3" << QList<int>{2, 25, 2, 20};
    QTest::newRow("part of a name") << "AME 1"
                                    << "F3 S S" << QList<int>{1, 10, 1, 19};
    QTest::newRow("one match") << "me 13"
                               << "F3 S" << QList<int>{13, 13, 13};
}

void TestTreeView::findStepping()
{
    QFETCH(QString, text);
    QFETCH(QString, keys);
    QFETCH(QList<int>, shown);

    MainWindow window;
    QVERIFY(focusView(window));
    bigTree(window);
    QGraphicsView *view = viewOf(window);
    auto *controller = window.findChild<TreeViewController *>();
    QVERIFY(controller);
    QSignalSpy found(controller, &TreeViewController::characterFound);

    TestSupport::ModalAnswer answer([&](QWidget *widget) {
        auto *dialog = qobject_cast<QInputDialog *>(widget);
        if (!dialog) {
            widget->close();
            return;
        }
        dialog->setTextValue(text);
        dialog->accept();
    });
    QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(answer.answered());

    const QStringList steps = keys.split(QLatin1Char(' '));
    for (int i = 0; i < shown.size(); ++i) {
        if (i > 0) {
            // Offscreen does not activate the window again after the dialog.
            window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            view->setFocus();
            QTest::keyClick(view, Qt::Key_F3,
                            steps.at(i - 1) == QLatin1String("S") ? Qt::ShiftModifier
                                                                  : Qt::NoModifier);
        }
        const Character *record = window.characters.at(shown.at(i) - 1);
        CharacterToken *token = tokenOf(window, record);
        QCOMPARE(window.scene->selectedItems(), QList<QGraphicsItem *>{token});
        // Marked as found, and nothing else is.
        for (const Character *other : std::as_const(window.characters))
            QCOMPARE(TokenHalo::isShown(tokenOf(window, other), TokenHalo::Found), other == record);
        const QPointF centre = QRectF(view->viewport()->rect()).center();
        QVERIFY(QLineF(view->mapFromScene(token->sceneBoundingRect().center()), centre).length() <=
                1.0);
        QCOMPARE(found.size(), i + 1);
        QCOMPARE(found.last().first().toString(), record->id);
    }

    // The mark goes with the selection.
    window.scene->clearSelection();
    for (const Character *record : std::as_const(window.characters))
        QVERIFY(!TokenHalo::isShown(tokenOf(window, record), TokenHalo::Found));
}

// A column as tall as 10,000 characters in rows of six: far beyond what the
// zoom limit of the keys and the wheel can show.
void TestTreeView::fitTallTree()
{
    MainWindow window;
    QVERIFY(focusView(window));
    for (int index = 2; index <= 100; ++index)
        addCharacter(window, index, QStringLiteral("house"));
    for (int i = 0; i < window.characters.size(); ++i)
        tokenOf(window, window.characters.at(i))->setPos((i % 2) * 300, i * 1350.0);
    QCoreApplication::processEvents();

    MenuAnswers answers({fitEntry});
    rightClick(window, emptySpot(window));
    QCOMPARE(answers.seen.size(), 1);
    QTest::qWait(20);

    QGraphicsView *view = viewOf(window);
    QVERIFY(zoomOf(window) < TreeViewController::minimumZoom);
    const QRectF visible = view->mapToScene(view->viewport()->rect()).boundingRect();
    for (const Character *record : std::as_const(window.characters))
        QVERIFY(visible.contains(tokenOf(window, record)->sceneBoundingRect()));
    // Centred, and filling the view's height.
    const QRectF items = drawnBounds(window.scene);
    const QPointF centre = QRectF(view->viewport()->rect()).center();
    // (Both ends rounded to whole pixels.)
    QVERIFY(QLineF(view->mapFromScene(items.center()), centre).length() <= 1.5);
    QVERIFY(items.height() * zoomOf(window) > 0.9 * view->viewport()->height());

    // From there, zooming out keeps the zoom and zooming in zooms in.
    const double fitted = zoomOf(window);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(zoomOf(window), fitted);
    QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
    QVERIFY(zoomOf(window) > fitted);
}

void TestTreeView::textOnlyWhenReadable_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<bool>("text");

    QTest::newRow("0.2") << 0.2 << false;
    QTest::newRow("0.3") << 0.3 << false;
    QTest::newRow("0.5") << 0.5 << true;
    QTest::newRow("1.0") << 1.0 << true;
}

// The bright pixels of the label inside the token's box on the view.
void TestTreeView::textOnlyWhenReadable()
{
    QFETCH(double, zoom);
    QFETCH(bool, text);

    MainWindow window;
    QVERIFY(showTree(window));
    CharacterToken *token = tokenOf(window, window.characters.first());
    token->setHighlighted(false); // the active character's outline is no label
    setZoom(window, zoom, token->sceneBoundingRect().center());
    QGraphicsView *view = viewOf(window);
    const QImage image = view->viewport()->grab().toImage();
    // Inside the edge, off the white background around the box.
    const QRect box =
        view->mapFromScene(token->sceneBoundingRect()).boundingRect().adjusted(1, 1, -1, -1);
    QCOMPARE(image.pixelColor(box.center() + QPoint(0, box.height() / 2 - 2)),
             QColor(78, 78, 78)); // the box itself is drawn
    int bright = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x)
            bright += qGray(image.pixel(x, y)) > 160;
    }
    QCOMPARE(bright > 0, text);
}

void TestTreeView::treeShownAtAnyZoom_data()
{
    QTest::addColumn<double>("zoom");

    QTest::newRow("items drawn, 0.5") << 0.5;
    QTest::newRow("far view, 0.2") << 0.2;
    QTest::newRow("far view, 0.05") << 0.05;
}

// A couple, the wife found by a search, on the view as the user sees it:
// the husband's box, the line between them and the ring of the found wife,
// and after the husband moves, his box where he went and nothing where he
// was.
void TestTreeView::treeShownAtAnyZoom()
{
    QFETCH(double, zoom);

    MainWindow window;
    QVERIFY(showTree(window));
    Character *wife = addCharacter(window, 2, QString(), QStringLiteral("female"));
    CharacterToken *husband = tokenOf(window, window.characters.first());
    CharacterToken *wifeToken = tokenOf(window, wife);
    husband->setPos(0, 0);
    wifeToken->setPos(600, 0);
    MenuAnswers answers({QStringLiteral("Set as spouse")});
    drag(window, husband, wifeToken->sceneBoundingRect().center());
    QCOMPARE(answers.seen.size(), 1);
    auto *controller = window.findChild<TreeViewController *>();
    QVERIFY(controller->reveal(wifeToken));
    setZoom(window, zoom, QPointF(600, 200));

    QGraphicsView *view = viewOf(window);
    const auto pixelAt = [view](QPoint point) {
        return view->viewport()->grab().toImage().pixelColor(point);
    };
    // Inside the box, below its one line of text.
    const auto boxShown = [view, &pixelAt](const QRectF &box) {
        const QRect shown = view->mapFromScene(box).boundingRect();
        return pixelAt(shown.center() + QPoint(0, qMax(0, shown.height() / 2 - 2)));
    };
    const QRectF box = husband->sceneBoundingRect();
    QCOMPARE(boxShown(box), QColor(78, 78, 78));
    const QPointF bar(box.center().x() + 5, box.bottom() + 15);
    QCOMPARE(pixelAt(view->mapFromScene(bar)), QColor(Qt::white));
    // The found ring, just left of the box, at least two pixels wide.
    const QRectF found = wifeToken->sceneBoundingRect();
    const QPoint edge = view->mapFromScene(found.topLeft() + QPointF(0, found.height() / 2));
    QCOMPARE(pixelAt(edge - QPoint(2, 0)), QColor(255, 176, 0));

    husband->setPos(husband->pos() + QPointF(0, 400));
    QCoreApplication::processEvents();
    QCOMPARE(boxShown(box), view->backgroundBrush().color());
    QCOMPARE(boxShown(husband->sceneBoundingRect()), QColor(78, 78, 78));
}

void TestTreeView::handCursor_data()
{
    QTest::addColumn<bool>("onToken");
    QTest::addColumn<QPoint>("move");
    QTest::newRow("click on a token") << true << QPoint();
    QTest::newRow("drag a token") << true << QPoint(40, 30);
    QTest::newRow("click on the background") << false << QPoint();
    QTest::newRow("pan the background") << false << QPoint(40, 30);
}

// An open hand over the whole tree, tokens too, and a closed one while the
// background is held; whatever the press and release did, the open hand
// is back after them.
void TestTreeView::handCursor()
{
    QFETCH(bool, onToken);
    QFETCH(QPoint, move);

    MainWindow window;
    QVERIFY(showTree(window));
    QWidget *viewport = viewOf(window)->viewport();
    const CharacterToken *token = tokenOf(window, window.characters.first());
    const QPoint from = onToken ? viewOf(window)->mapFromScene(token->sceneBoundingRect().center())
                                : emptySpot(window);
    QVERIFY(!from.isNull());
    const QPointF home = token->pos();
    QCOMPARE(viewport->cursor().shape(), Qt::OpenHandCursor);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QCOMPARE(viewport->cursor().shape(), onToken ? Qt::OpenHandCursor : Qt::ClosedHandCursor);
    if (!move.isNull())
        QTest::mouseMove(viewport, from + move);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + move);
    QCOMPARE(viewport->cursor().shape(), Qt::OpenHandCursor);
    // The token followed the pointer only when dragged.
    QCOMPARE(token->pos() != home, onToken && !move.isNull());
}

void TestTreeView::lineRepaintsItsStrips_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QPointF>("by");

    QTest::newRow("child moves down") << QStringLiteral("move child") << QPointF(0, 40);
    QTest::newRow("child moves aside") << QStringLiteral("move child") << QPointF(120, 0);
    QTest::newRow("parent moves up") << QStringLiteral("move parent") << QPointF(0, -40);
    QTest::newRow("parent moves left") << QStringLiteral("move parent") << QPointF(-120, 0);
    QTest::newRow("parent moves down") << QStringLiteral("move parent") << QPointF(0, 40);
    QTest::newRow("parents removed") << QStringLiteral("remove") << QPointF();
    QTest::newRow("line made") << QStringLiteral("link") << QPointF();
}

// A parent far from its child: the line is a wide L. Whatever happens to
// it, what the screen shows afterwards is what a full paint of the view
// shows, and the repaint leaves the inside of the L alone: only the strips
// the line leaves and takes are painted again (with the moved token).
void TestTreeView::lineRepaintsItsStrips()
{
    QFETCH(QString, change);
    QFETCH(QPointF, by);

    MainWindow window;
    QVERIFY(showTree(window));
    CharacterToken *parent = tokenOf(window, window.characters.first());
    parent->setHighlighted(false);
    CharacterToken *child = tokenOf(window, addCharacter(window, 2));
    parent->setPos(300, 200);
    child->setPos(800, 500);
    // Far around them, so that no move below makes the scene grow (which
    // repaints the whole view).
    tokenOf(window, addCharacter(window, 3))->setPos(-1000, -1000);
    tokenOf(window, addCharacter(window, 4))->setPos(2000, 2000);
    MenuAnswers answers({QStringLiteral("Set as parent")});
    drag(window, child, parent->sceneBoundingRect().center());
    QCOMPARE(answers.seen.size(), 1);
    child->setPos(800, 500);
    QCOMPARE(pointsOf(window.parentLines.value(child->character->id)),
             QPolygonF({{350, 250}, {350, 375}, {850, 375}, {850, 500}}));
    // The line is made again below, where one was before.
    if (change == QStringLiteral("link"))
        emit child->removeParentsRequested(child->character->id);
    QGraphicsView *view = viewOf(window);
    // Without the theme the view is white, as the lines are.
    view->setBackgroundBrush(Qt::black);
    view->setTransform(QTransform());
    view->centerOn(QPointF(600, 400));
    QCoreApplication::processEvents();

    QRegion painted;
    struct PaintLog : QObject
    {
        QRegion *painted;
        explicit PaintLog(QRegion *painted)
            : painted(painted)
        {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                *painted += static_cast<QPaintEvent *>(event)->region();
            return false;
        }
    };
    auto log = std::make_unique<PaintLog>(&painted);
    view->viewport()->installEventFilter(log.get());
    // Whatever the first paints still bring is painted before the change.
    QTest::qWait(50);
    painted = QRegion();

    if (change == QStringLiteral("move child")) {
        child->setPos(child->pos() + by);
    } else if (change == QStringLiteral("move parent")) {
        parent->setPos(parent->pos() + by);
    } else if (change == QStringLiteral("remove")) {
        // As the token's menu does: a closing menu would repaint the window.
        emit child->removeParentsRequested(child->character->id);
        emit child->relationshipsChanged();
        QVERIFY(!window.parentLines.contains(child->character->id));
    } else {
        child->character->fatherId = parent->character->id;
        emit child->parentSet(child->character->id, parent->character->id);
        emit child->relationshipsChanged();
        QVERIFY(window.parentLines.contains(child->character->id));
    }
    QTRY_VERIFY(!painted.isEmpty());
    QCoreApplication::processEvents();
    view->viewport()->removeEventFilter(log.get());

    // Inside the L, above and below its bar, away from both tokens.
    for (const QPointF inside : {QPointF(600, 300), QPointF(600, 460)})
        QVERIFY2(!painted.contains(view->mapFromScene(inside)),
                 qPrintable(QStringLiteral("repainted at %1, %2").arg(inside.x()).arg(inside.y())));

    QWidget *viewport = view->viewport();
    const QImage full = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint corner = viewport->mapTo(&window, QPoint(0, 0));
    const QImage screen = window.screen()
                              ->grabWindow(window.winId())
                              .toImage()
                              .copy(QRect(corner, viewport->size()))
                              .convertToFormat(QImage::Format_RGB32);
    QCOMPARE(screen.size(), full.size());
    QVERIFY(screen == full);
    // And the line is where its path is, along every segment.
    if (const QGraphicsPathItem *line = window.parentLines.value(child->character->id)) {
        const QPolygonF points = pointsOf(line);
        for (qsizetype i = 0; i + 1 < points.size(); ++i) {
            const QPoint middle = view->mapFromScene((points.at(i) + points.at(i + 1)) / 2);
            QCOMPARE(screen.pixelColor(middle), QColor(Qt::white));
        }
    }
}

QTEST_MAIN(TestTreeView)
#include "tst_treeview.moc"
