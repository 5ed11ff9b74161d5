// Object addresses for pictures held in memory. They live as long as the interface: cached
// addresses are handed to many image elements and never released.

export function objectUrlOfBytes(bytes: Uint8Array, type = ''): string {
  return URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type }));
}

export function objectUrlOfBlob(blob: Blob): string {
  return URL.createObjectURL(blob);
}

// One load per key at a time: a caller while one runs gets the same promise; a finished load is
// forgotten, so the next caller (after a failure, or once the result is cached elsewhere) starts anew.
export function loadOncePerKey<T>(loads: Map<string, Promise<T>>, key: string, start: () => Promise<T>): Promise<T> {
  let load = loads.get(key);
  if (load === undefined) {
    load = start();
    loads.set(key, load);
    load.finally(() => loads.delete(key)).catch(() => undefined);
  }
  return load;
}
