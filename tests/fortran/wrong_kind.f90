! A model compiled without -fdefault-integer-8 against the orcarutl module:
! its default integers are 4 bytes, and the compile must fail.
subroutine usrrun(iblock)
  use orcarutl
  implicit none
  integer :: iblock, irc, one
  double precision :: t
  iblock = 0
  one = 1
  irc = usrutl_get_real_param('T', one, t)
end subroutine
