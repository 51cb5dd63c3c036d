/*
 * Registers the compiled-in resource collection from global scope, as Q_INIT_RESOURCE cannot be
 * used inside a namespace.
 */
#include "Assets.h"

#include <QtGlobal>

void cb_init_assets() {
    Q_INIT_RESOURCE(assets);
}
