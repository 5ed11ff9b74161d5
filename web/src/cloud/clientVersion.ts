// The application version the interface reports to the cloud service. The build fills it from the
// web package's version, which a test keeps equal to the native program's.
declare const __VELMOR_VERSION__: string;

export const clientVersion: string = __VELMOR_VERSION__;
