// Makes our own video effects and transitions known to the system where it
// has none of its own: each ProgID the system cannot resolve is registered
// with our class id, and the filter is entered in the editing services'
// effect or transition category (a "FriendlyName" and a "guid"), so the
// editor's lists fill as they would with the system's filters. The editing
// engine creates the filters itself by class id; no server is registered.
#pragma once

// Registers every ProgID of ours the system lacks; one it already resolves
// (the system's own filter) is left as it is. Returns how many entries are
// registered as ours afterwards. Repeating it changes nothing.
int RegisterVideoEffects();

// Removes exactly what RegisterVideoEffects wrote.
void UnregisterVideoEffects();
