#pragma once

class QSqlDatabase;

namespace mirevo::engine {

// Settings of the engine that the driver offers no connect option for, set through its own interface.

// Turns on the engine's defensive mode (no writes to the schema or to shadow tables, whatever the file's
// schema asks) and turns off trust in the schema (functions with side effects are refused inside views,
// triggers, defaults, generated columns and index expressions). Returns false when the connection is
// not SQLite or a setting did not take.
bool distrustSchema(const QSqlDatabase &connection);

} // namespace mirevo::engine
