#include "familytree/tokensignals.h"

#include "familytree/charactertoken.h"
#include "mainwindow/mainwindow.h"

#include <QMetaObject>

#include <array>

namespace {

// A signal of the token and the slot of TokenSignals it goes to, as method
// indexes, looked up once.
struct Route
{
    int signal;
    int slot;
    Qt::ConnectionType type;
};

constexpr int RouteCount = 6;

const std::array<Route, RouteCount> &routes()
{
    static const std::array<Route, RouteCount> table = [] {
        const QMetaObject &token = CharacterToken::staticMetaObject;
        const QMetaObject &receiver = TokenSignals::staticMetaObject;
        const auto route = [&](const char *signature,
                               Qt::ConnectionType type = Qt::AutoConnection) {
            const Route made{token.indexOfSignal(signature), receiver.indexOfSlot(signature), type};
            Q_ASSERT(made.signal >= 0 && made.slot >= 0);
            return made;
        };
        return std::array<Route, RouteCount>{
            route("relationshipsChanged()"),
            route("spousesSet(QString,QString)"),
            route("parentSet(QString,QString)"),
            route("removeSpousesRequested(QString)"),
            route("removeParentsRequested(QString)"),
            // Queued: the token is deleted, and it asks from inside its own event.
            route("removeCharacterRequested(QString)", Qt::QueuedConnection),
        };
    }();
    return table;
}

} // namespace

TokenSignals::TokenSignals(MainWindow &window, QObject *parent)
    : QObject(parent)
    , window(window)
{}

void TokenSignals::connectToken(CharacterToken *token)
{
    for (const Route &route : routes())
        QMetaObject::connect(token, route.signal, this, route.slot, route.type);
    // The one slot that needs the token itself rather than its id: a token
    // signals its move while it is being placed, before the tree knows it.
    connect(token, &CharacterToken::tokenMoved, this,
            [this, token] { window.tokenWasMoved(token); });
}

void TokenSignals::relationshipsChanged()
{
    window.updateAllCharacterText();
}

void TokenSignals::spousesSet(QString char1Id, QString char2Id)
{
    window.tokensLinkedAsSpouses(char1Id, char2Id);
}

void TokenSignals::parentSet(QString char1Id, QString char2Id)
{
    window.tokenLinkedAsChild(char1Id, char2Id);
}

void TokenSignals::removeSpousesRequested(QString characterId)
{
    window.tokenSpousesRemovalAsked(characterId);
}

void TokenSignals::removeParentsRequested(QString characterId)
{
    window.tokenParentsRemovalAsked(characterId);
}

void TokenSignals::removeCharacterRequested(QString characterId)
{
    window.removeCharacter(characterId);
}
