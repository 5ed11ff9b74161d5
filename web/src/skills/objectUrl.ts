// Object addresses for pictures held in memory. They live as long as the interface: cached
// addresses are handed to many image elements and never released.

export function objectUrlOfBytes(bytes: Uint8Array, type = ''): string {
  return URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type }));
}

export function objectUrlOfBlob(blob: Blob): string {
  return URL.createObjectURL(blob);
}
