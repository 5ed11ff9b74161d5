// The Korean texts as a script of their own, fetched when the interface first speaks Korean.
export { koKR as dictionary } from '../dictionaries/ko-KR';
