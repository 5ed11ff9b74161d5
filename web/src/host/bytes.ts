// Byte contents cross the IPC channel as JSON arrays of numbers 0 to 255.

export function bytesToNumbers(bytes: Uint8Array): number[] {
  return Array.from(bytes);
}

export function numbersToBytes(numbers: readonly number[]): Uint8Array {
  return Uint8Array.from(numbers);
}
