// The local-storage key of the persisted preferences. The settings store writes the item; the
// move of project folders out of earlier layouts reads and rewrites it. The index page's inline
// first-frame script cannot import modules and repeats the key as a literal.
export const settingsStorageKey = 'velmor-settings';
