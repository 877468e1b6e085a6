#pragma once
// The edit gestures the editor's controls have open, and for each the parameters its linked writes
// opened with it: the other selected bands a band gesture opened at its begin, and every write made on
// its behalf while it was open (a band that joined the selection mid-drag, the other bands of a State or
// Subtype edit, the partner channel, the band gains or frequencies of an alternate scale or shift drag).
// The set is recorded, never worked out again at the end, so a band switched off or deselected mid-drag
// is still closed; the end closes each parameter once, in increasing order.
//
// User-interface thread only; no locks.
#include <cstdint>
#include <map>
#include <set>
#include <vector>

class LinkedGestures {
 public:
  // A gesture of `tag` begins. False when one is open already: the second begin records nothing new.
  bool open(int32_t tag);
  bool isOpen(int32_t tag) const { return gestures_.count(tag) != 0; }
  // Whether an open gesture holds the parameter, as its own tag or as one of its linked writes; a write
  // to it opens nothing new.
  bool holds(int32_t index) const;
  // Notes that the gesture of `tag` opened `index` too; false (nothing noted) when `tag` has no open
  // gesture or `index` is the tag itself.
  bool note(int32_t tag, int32_t index);
  // The frequency snapshot was taken for the open gesture of `tag`.
  void markSnapshot(int32_t tag);
  bool hasSnapshot(int32_t tag) const;
  // The gesture of `tag` ends: answers what its linked writes opened, in increasing order, and forgets
  // it (empty when it was not open).
  std::vector<int32_t> close(int32_t tag);
  // Every gesture forgotten (the editor closed).
  void clear() { gestures_.clear(); }

 private:
  struct Gesture {
    std::set<int32_t> linked;
    bool snapshot = false;
  };
  std::map<int32_t, Gesture> gestures_;
};
