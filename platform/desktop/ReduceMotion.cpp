/*
 * Settles the motion preference in two steps: a recognised environment value decides at once, and
 * otherwise the desktop's animation setting is read and inverted. A missing schema source, schema
 * or key counts as no wish for less motion.
 */
#include "platform/desktop/ReduceMotion.h"

#include <gio/gio.h>

#include <cstdlib>
#include <string_view>

namespace qv::desktop {

bool reduceMotion() {
    if (const char* value = std::getenv("QUORVEL_REDUCE_MOTION")) {
        const std::string_view v(value);
        if (v == "1" || v == "true") return true;
        if (v == "0" || v == "false") return false;
    }
    // g_settings_new aborts the process for a schema that isn't installed: look it up first.
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return false;
    GSettingsSchema* schema =
        g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE);
    if (!schema) return false;
    bool reduced = false;
    // Reading a key that the schema lacks aborts too, so its presence is checked first.
    if (g_settings_schema_has_key(schema, "enable-animations")) {
        GSettings* settings = g_settings_new_full(schema, nullptr, nullptr);
        reduced = !g_settings_get_boolean(settings, "enable-animations");
        g_object_unref(settings);
    }
    g_settings_schema_unref(schema);
    return reduced;
}

}  // namespace qv::desktop
