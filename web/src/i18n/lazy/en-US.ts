// The English texts as a script of their own, fetched when the interface first speaks English.
export { enUS as dictionary } from '../dictionaries/en-US';
