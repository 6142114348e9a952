// The names this folder puts on window: the named operations that host
// callbacks and support at the console call by name.
import { expose } from '../lib/expose.js';
import {
  showBackupPasswordModal,
  closeBackupPasswordModal,
  copyBackupPassword,
  downloadBackupPassword,
} from './backup-modal.js';
import { generateBackupPassword } from './backup-password.js';
import { performLogin, performLogout, zavChangePasswordSubmit } from './forms.js';
import {
  initAuth,
  showLoginScreen,
  showLoginPanel,
  showCreateAccountPanel,
  showForgotPasswordPanel,
  togglePassVis,
} from './overlay.js';

expose({
  showBackupPasswordModal,
  closeBackupPasswordModal,
  copyBackupPassword,
  downloadBackupPassword,
  generateBackupPassword,
  performLogin,
  performLogout,
  zavChangePasswordSubmit,
  initAuth,
  showLoginScreen,
  showLoginPanel,
  showCreateAccountPanel,
  showForgotPasswordPanel,
  togglePassVis,
});
