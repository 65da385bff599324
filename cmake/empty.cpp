// Keeps a target with no other sources valid.
