// The program's version: package.json's, put in by the build as the host
// and the installable package carry it. Unbuilt (the unit tests) it reads
// as a development version.
/* global ZAV_APP_VERSION */

/** The version of this program, dotted numbers. */
export const APP_VERSION = typeof ZAV_APP_VERSION === 'string' ? ZAV_APP_VERSION : '0.0.0-dev';
