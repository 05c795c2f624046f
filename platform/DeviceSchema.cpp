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
        {"message store, contacts and notification registrations",
         // Stores and folders. A folder keeps its message count and a change
         // counter, both kept by triggers, so that the poll can ask for them
         // without counting rows and can tell whether a row window it read
         // earlier still holds.
         "CREATE TABLE stores ("
         "  id INTEGER PRIMARY KEY,"
         "  display_name TEXT NOT NULL,"
         "  next_entry INTEGER NOT NULL DEFAULT 1"
         ");"
         "CREATE TABLE folders ("
         "  id INTEGER PRIMARY KEY,"
         "  store_id INTEGER NOT NULL REFERENCES stores(id) ON DELETE CASCADE,"
         "  kind INTEGER NOT NULL,"
         "  name TEXT NOT NULL,"
         "  message_count INTEGER NOT NULL DEFAULT 0,"
         "  change_count INTEGER NOT NULL DEFAULT 0,"
         "  UNIQUE (store_id, kind)"
         ");"
         // Messages. A NULL text column is a property the message lacks.
         // Table positions within a folder follow the row id.
         "CREATE TABLE messages ("
         "  id INTEGER PRIMARY KEY,"
         "  entry_id BLOB NOT NULL UNIQUE,"
         "  folder_id INTEGER NOT NULL REFERENCES folders(id),"
         "  flags INTEGER NOT NULL DEFAULT 0,"
         "  status INTEGER NOT NULL DEFAULT 0,"
         "  subject TEXT,"
         "  modified INTEGER NOT NULL DEFAULT 0,"
         "  sender_name TEXT,"
         "  sender_address TEXT,"
         "  message_class TEXT,"
         "  sms_unicode INTEGER"
         ");"
         "CREATE INDEX messages_by_folder ON messages(folder_id);"
         "CREATE TABLE recipients ("
         "  message_id INTEGER NOT NULL REFERENCES messages(id) ON DELETE CASCADE,"
         "  position INTEGER NOT NULL,"
         "  recipient_type INTEGER NOT NULL DEFAULT 1,"
         "  address_type TEXT,"
         "  display_name TEXT,"
         "  address TEXT,"
         "  PRIMARY KEY (message_id, position)"
         ") WITHOUT ROWID;"
         "CREATE TRIGGER messages_added AFTER INSERT ON messages BEGIN"
         "  UPDATE folders SET message_count = message_count + 1, change_count = change_count + 1"
         "   WHERE id = NEW.folder_id;"
         " END;"
         "CREATE TRIGGER messages_removed AFTER DELETE ON messages BEGIN"
         "  UPDATE folders SET message_count = message_count - 1, change_count = change_count + 1"
         "   WHERE id = OLD.folder_id;"
         " END;"
         "CREATE TRIGGER messages_moved AFTER UPDATE OF folder_id ON messages"
         " WHEN OLD.folder_id <> NEW.folder_id BEGIN"
         "  UPDATE folders SET message_count = message_count - 1, change_count = change_count + 1"
         "   WHERE id = OLD.folder_id;"
         "  UPDATE folders SET message_count = message_count + 1, change_count = change_count + 1"
         "   WHERE id = NEW.folder_id;"
         " END;"
         // The device's stores: the synchronisation store first, so that the
         // program's search for the SMS store is a real search.
         "INSERT INTO stores (id, display_name) VALUES (1, 'ActiveSync'), (2, 'SMS');"
         "INSERT INTO folders (store_id, kind, name) VALUES"
         "  (2, 0, 'Inbox'), (2, 1, 'Sent Items'), (2, 2, 'Drafts'), (2, 3, 'Outbox');"
         // Contacts, their fields by kind, and the change log that tells
         // every process about changes.
         "CREATE TABLE contacts ("
         "  oid INTEGER PRIMARY KEY AUTOINCREMENT,"
         "  first_name TEXT NOT NULL DEFAULT '',"
         "  last_name TEXT NOT NULL DEFAULT '',"
         "  company TEXT NOT NULL DEFAULT ''"
         ");"
         "CREATE TABLE contact_fields ("
         "  oid INTEGER NOT NULL REFERENCES contacts(oid) ON DELETE CASCADE,"
         "  kind INTEGER NOT NULL,"
         "  value TEXT NOT NULL,"
         "  PRIMARY KEY (oid, kind)"
         ") WITHOUT ROWID;"
         "CREATE TABLE contact_changes ("
         "  seq INTEGER PRIMARY KEY AUTOINCREMENT,"
         "  oid INTEGER NOT NULL,"
         "  change INTEGER NOT NULL"
         ");"
         // Registrations with the notification broker.
         "CREATE TABLE notifications ("
         "  name TEXT PRIMARY KEY,"
         "  command_line TEXT NOT NULL,"
         "  key_path TEXT NOT NULL COLLATE NOCASE,"
         "  value_name TEXT NOT NULL COLLATE NOCASE,"
         "  condition INTEGER NOT NULL,"
         "  compare_value INTEGER NOT NULL,"
         "  flags INTEGER NOT NULL"
         ");"},
        {"modem bridge",
         // The modem bridge's ledger of what it sends: one row per outbox
         // message and recipient, with its tries and, once sent, the network's
         // message reference that a status report names. The message's
         // identifier follows it from the outbox to sent items.
         "CREATE TABLE modem_sends ("
         "  entry_id BLOB NOT NULL,"
         "  address TEXT NOT NULL,"
         "  state INTEGER NOT NULL DEFAULT 0,"
         "  attempts INTEGER NOT NULL DEFAULT 0,"
         "  first_try INTEGER NOT NULL DEFAULT 0,"
         "  next_try INTEGER NOT NULL DEFAULT 0,"
         "  reason TEXT,"
         "  reference INTEGER,"
         "  sent_time INTEGER,"
         "  reported INTEGER NOT NULL DEFAULT 0,"
         "  PRIMARY KEY (entry_id, address)"
         ") WITHOUT ROWID;"
         // Incoming messages are checked against the inbox by sender and time
         // before they are stored, so that no modem delivers one twice.
         "CREATE INDEX messages_by_sender_time ON messages(sender_address, modified);"},
        {"search index of message texts",
         // The texts of the messages without their combining marks
         // (search_text), by message row; the tokenizer folds case and
         // takes the marks off Latin letters too.
         "CREATE VIRTUAL TABLE message_search USING fts5(text, tokenize='unicode61 remove_diacritics 2');"
         // A store older than the index holds rows up to unindexed_to that
         // are indexed in batches afterwards, with progress; the batches
         // have come as far as indexed_to. A row in that gap is the
         // batches' to index, any other the triggers'. Both are 0 once the
         // index is whole. A writer that adds many rows in one transaction
         // (an import) holds the triggers off its rows from held_from on
         // and indexes them in one statement before it commits: the index
         // writes out each statement's words apart, which for one row at a
         // time costs several times the row.
         "CREATE TABLE message_search_build ("
         "  unindexed_to INTEGER NOT NULL,"
         "  indexed_to INTEGER NOT NULL,"
         "  held_from INTEGER NOT NULL DEFAULT 0"
         ");"
         "INSERT INTO message_search_build (unindexed_to, indexed_to) SELECT coalesce(max(id), 0), 0 FROM messages;"
         "CREATE TRIGGER message_search_added AFTER INSERT ON messages WHEN NEW.subject IS NOT NULL AND"
         " (SELECT (NEW.id > unindexed_to OR NEW.id <= indexed_to) AND (held_from = 0 OR NEW.id < held_from)"
         "   FROM message_search_build) BEGIN"
         "  INSERT INTO message_search (rowid, text) VALUES (NEW.id, search_text(NEW.subject));"
         " END;"
         "CREATE TRIGGER message_search_removed AFTER DELETE ON messages BEGIN"
         "  DELETE FROM message_search WHERE rowid = OLD.id;"
         " END;"
         "CREATE TRIGGER message_search_changed AFTER UPDATE OF subject ON messages BEGIN"
         "  DELETE FROM message_search WHERE rowid = OLD.id;"
         "  INSERT INTO message_search (rowid, text) SELECT NEW.id, search_text(NEW.subject)"
         "   WHERE NEW.subject IS NOT NULL AND"
         "   (SELECT (NEW.id > unindexed_to OR NEW.id <= indexed_to) AND (held_from = 0 OR NEW.id < held_from)"
         "   FROM message_search_build);"
         " END;"},
        {"multimedia messages from backups",
         // What a backup's "mms" element holds beyond its message row, so
         // that an export gives it back unchanged: its other attributes
         // (as the markup they were written in), its addresses in order,
         // and its parts with their bytes. A part's name is data: nothing
         // is ever written under it.
         "CREATE TABLE mms_records ("
         "  message_id INTEGER PRIMARY KEY REFERENCES messages(id) ON DELETE CASCADE,"
         "  attributes TEXT NOT NULL"
         ");"
         "CREATE TABLE mms_addresses ("
         "  message_id INTEGER NOT NULL REFERENCES messages(id) ON DELETE CASCADE,"
         "  position INTEGER NOT NULL,"
         "  type INTEGER NOT NULL,"
         "  address TEXT NOT NULL,"
         "  attributes TEXT NOT NULL,"
         "  PRIMARY KEY (message_id, position)"
         ") WITHOUT ROWID;"
         "CREATE TABLE message_parts ("
         "  id INTEGER PRIMARY KEY,"
         "  message_id INTEGER NOT NULL REFERENCES messages(id) ON DELETE CASCADE,"
         "  position INTEGER NOT NULL,"
         "  content_type TEXT NOT NULL,"
         "  name TEXT NOT NULL,"
         "  size INTEGER NOT NULL,"
         "  attributes TEXT NOT NULL,"
         "  data BLOB"
         ");"
         "CREATE INDEX message_parts_by_message ON message_parts(message_id, position);"},
    };
    return steps;
}

}  // namespace parlex::platform
