/*
 * Holds the end request flag and an optional handler that runs instead of
 * QCoreApplication::exit(0).
 */
#include "appexit.h"

#include <QCoreApplication>

namespace {
std::function<void()> g_handler;
bool g_requested = false;
} // namespace

namespace AppExit {
void terminate() {
    // The flag is set before the handler runs, so the handler already sees requested() true.
    g_requested = true;
    if (g_handler)
        g_handler();
    else
        QCoreApplication::exit(0);
}

bool requested() {
    return g_requested;
}

void setHandler(std::function<void()> handler) {
    g_handler = std::move(handler);
    g_requested = false;
}
} // namespace AppExit
