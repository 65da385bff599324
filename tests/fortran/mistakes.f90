! The mistakes a model author makes in a first hour, one per case, each a real call from a
! gfortran model. The driver runs every case against the production and the diagnostic build
! of the library and compares the answers (IRC, and the value or length read into VALUE).
subroutine mistak(icase, irc, value)
  implicit none
  include 'usrutl.fi'
  integer :: icase, irc, one, k, n
  double precision :: value
  character(len=8) :: padded
  character(len=4) :: text
  one = 1
  padded = 'TOUT'
  select case (icase)
  case (1) ! correct
    irc = usrutl_get_real_param('TOUT', one, value)
  case (2) ! misspelled
    irc = usrutl_get_real_param('TOUTT', one, value)
  case (3) ! lower case
    irc = usrutl_get_real_param('tout', one, value)
  case (4) ! a blank-padded character variable
    irc = usrutl_get_real_param(padded, one, value)
  case (5) ! another kind: NSEG is an Integer
    irc = usrutl_get_real_param('NSEG', one, value)
  case (6) ! element 0 of an array: the first element is used
    k = 0
    irc = usrutl_get_real_param('Z', k, value)
  case (7) ! element beyond the array
    k = 4
    irc = usrutl_get_real_param('Z', k, value)
  case (8) ! a member of a Struct array, beyond it
    k = 5
    irc = usrutl_get_real_param('T', k, value)
  case (9) ! an index beyond the block's real array, read
    irc = usrutl_get_real_param('LAST', one, value)
  case (10) ! and written
    value = 1.5d0
    irc = usrutl_set_real_param('LAST', one, value)
  case (11) ! the driver has taken the table away
    irc = usrutl_get_real_param('TOUT', one, value)
  case (12) ! a structure
    irc = usrutl_get_real_param('PRODUCT', one, value)
  case (13) ! "no value" is not stored
    n = 99999999
    irc = usrutl_set_int_param('NSEG', one, n)
  case (14) ! a text into a Real array
    irc = usrutl_set_char_param('Z', one, 'HOT')
  case (15) ! an index beyond the block's integer array, by index
    k = 99
    n = -5
    call usrutl_getint(k, n)
    irc = n
  case (16) ! GETVAR with a negative element
    k = -4
    irc = usrutl_getvar('Z', k)
  case (17) ! a misspelled Char variable, read into a text
    irc = usrutl_get_char_param('PHASEE', one, text, n)
  case (18) ! an integer beyond what an Integer variable holds
    n = 4294967301
    irc = usrutl_set_int_param('NSEG', one, n)
  case default
    irc = -12345
  end select
end subroutine mistak
