#include "platform/DeviceDatabase.h"

namespace parlex::platform {

// Append new steps at the end; never edit a step that has shipped.
const std::vector<DeviceDatabase::SchemaStep>& DeviceDatabase::schema_steps() {
    static const std::vector<SchemaStep> steps = {
        {"registry",
         "CREATE TABLE registry_keys ("
         "  path TEXT PRIMARY KEY COLLATE NOCASE"
         ");"
         "CREATE TABLE registry_values ("
         "  key_path TEXT NOT NULL COLLATE NOCASE REFERENCES registry_keys(path) ON DELETE CASCADE,"
         "  name TEXT NOT NULL COLLATE NOCASE,"
         "  type INTEGER NOT NULL,"
         "  number INTEGER,"
         "  text TEXT,"
         "  PRIMARY KEY (key_path, name)"
         ") WITHOUT ROWID;"},
    };
    return steps;
}

}  // namespace parlex::platform
