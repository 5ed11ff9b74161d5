// The Japanese texts as a script of their own, fetched when the interface first speaks Japanese.
export { jaJP as dictionary } from '../dictionaries/ja-JP';
