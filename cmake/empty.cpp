// Keeps the engine library non-empty while its modules are written.
