// A refusal or failure of a register operation, with the text the user sees.
// `code` names the case: "MISSING", "REVERSED", "SLIMMED", "HAD_CREDIT",
// "CREDIT_NOTES", "PAID", "AMOUNT".
export class ZavRegisterError extends Error {
  constructor(message, code) {
    super(message);
    this.name = 'ZavRegisterError';
    this.code = code;
  }
}
