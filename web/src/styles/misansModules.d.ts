// Built by the MiSans font plugin: family, weight, file address and unicode-range of each face.
declare module 'virtual:misans-later-faces' {
  export const laterFontFaces: ReadonlyArray<readonly [string, number, string, string]>;
}
