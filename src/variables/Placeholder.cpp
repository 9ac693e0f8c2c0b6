// Placeholder until the sources of this subsystem land.
